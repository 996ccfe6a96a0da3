// The per-path order is fixed: facts, then (on a drop) the settings, then the date-time, the new
// path, and the rename. A failing path is kept for the report and the batch goes on. A folder
// that holds other paths of the batch has its facts read before the first rename, so that its
// stamp is its own time and not that of the renames inside it.
#include "routes/stamp_route.h"

#include <unordered_map>

#include "core/folder_rename.h"
#include "routes/route_turns.h"

namespace stamp {

PatternRead ReadPattern(StampPlatform& platform) {
  const std::optional<std::string>& bytes = platform.LoadSettings();
  if (!bytes) return {platform.SettingsProblem(), {}};
  return DecodeSettings(*bytes, platform.Ansi());
}

namespace {

std::uint32_t ProblemOf(PatternStatus status) {
  switch (status) {
    case PatternStatus::kForbidden:
      return kReasonSettingsForbidden;
    case PatternStatus::kTooLarge:
      return kReasonSettingsTooLarge;
    default:
      return kReasonSettingsMissing;
  }
}

// Stamps each path with a pattern in hand (command line) or read for this path (drop).
class StampRoute final : public BatchRoute, RouteTurns {
 public:
  StampRoute(StampPlatform& platform, const Text* pattern, Batch& batch)
      : RouteTurns(batch), platform_(platform), pattern_(pattern) {}

  void Snapshot(BatchPaths items) override {
    platform_.Snapshot(items);
    sidecars_ = items.empty() ? nullptr : platform_.Sidecars(items);
  }

  void Prepare(std::size_t index, const Text& path) override {
    if (!HoldsUndecodable(path)) prepared_[index] = platform_.Facts(path);
  }

  ItemId TakenIdentity() const override { return taken_; }
  const Text* TakenFrom() const override { return OwnCaseTaken(); }

  const Text* Take(const Turn& turn) override {
    const Text& path = turn.path;
    if (HoldsUndecodable(path)) return Fail(turn, kErrorNoUnicodeTranslation);
    const auto kept = prepared_.find(turn.index);
    const Read<ItemFacts> facts = kept != prepared_.end() ? kept->second : platform_.Facts(path);
    taken_ = {};
    ForgetOwnCase();
    if (facts.error != 0) return Fail(turn, facts.error);
    const Text* pattern = pattern_;
    if (!pattern) {
      const PatternRead& read = ReadSettings();
      if (read.status != PatternStatus::kOk) {
        if (batch_.MeetsFirst(turn.shown, ProblemOf(read.status))) {
          platform_.ShowSettingsProblem(read.status);
        }
        return nullptr;
      }
      pattern = &read.pattern;
    }
    const Text& from = OwnCase(platform_, path);
    // A file's sidecars follow it: a sidecar takes its photo's time.
    SidecarRoute* sidecars = IsFolder(facts.value.attributes) ? nullptr : sidecars_.get();
    const std::optional<ItemTime> photoTime =
        sidecars ? sidecars->PhotoTimeOf(turn) : std::optional<ItemTime>();
    const Read<ItemTime> time = photoTime  ? Read<ItemTime>{0, *photoTime}
                                : sidecars ? sidecars->OwnTime(turn, facts.value)
                                           : platform_.StampTime(from, facts.value);
    if (time.error != 0) return Fail(turn, time.error);
    WriteDate(time.value.time, *pattern, stamp_);
    if (photoTime) {
      sidecars->Place(turn, from, stamp_, renamed_);
    } else {
      InsertStamp(from, IsFolder(facts.value.attributes), stamp_, renamed_);
    }
    if (const std::uint32_t error = RenameInFolder(platform_, from, renamed_, &facts.value);
        error != 0) {
      return Fail(turn, error);
    }
    taken_ = facts.value.id;
    if (time.value.fellBack) batch_.fellBack.Add(turn.shown, FellBackReason(time.value.time));
    if (sidecars) sidecars->Renamed(turn, batch_.fellBack);
    renamed_.resize(TrimmedView(renamed_).size());
    return &renamed_;
  }

 private:
  // The settings as the platform gives them for this path, decoded anew only when their bytes
  // differ from the last path's.
  const PatternRead& ReadSettings() {
    // Taken by reference: three of the four patterns are too long to be kept in a string
    // itself, and a copy for each path would cost an allocation.
    const std::optional<std::string>& bytes = platform_.LoadSettings();
    if (!bytes) {
      settings_.reset();
      read_ = {platform_.SettingsProblem(), {}};
    } else if (!settings_ || *settings_ != *bytes) {
      read_ = DecodeSettings(*bytes, platform_.Ansi());
      settings_ = bytes;
    }
    return read_;
  }

  StampPlatform& platform_;
  const Text* pattern_;
  std::unordered_map<std::size_t, Read<ItemFacts>> prepared_;
  std::unique_ptr<SidecarRoute> sidecars_;  // where the platform pairs sidecars
  // Buffers every path reuses: the settings last read and their pattern, the stamp and the new
  // path of the path in hand.
  std::optional<std::string> settings_;
  PatternRead read_;
  Text stamp_, renamed_;
  ItemId taken_;  // the identity of the item last renamed, where its read gave one
};

}  // namespace

StartResult RunCommandLine(StampPlatform& platform, const std::vector<Text>& args) {
  if (args.empty()) return {true, 0};
  const PatternRead read = ReadPattern(platform);
  if (read.status != PatternStatus::kOk) {
    // Nothing is renamed: the window shows, and the exit code tells a script so when it closes.
    platform.ShowSettingsProblem(read.status);
    return {true, 1};
  }
  Batch batch;
  StampRoute route(platform, &read.pattern, batch);
  const std::vector<TextView> given(args.begin(), args.end());
  RunBatch(given, PathSource::kCommandLine, platform, nullptr, batch, route, nullptr,
           platform.OwnFiles());
  if (!batch.failures.empty() || !batch.fellBack.empty()) {
    platform.ShowFailures(batch.failures, batch.fellBack);
  }
  return {false, batch.allDone() ? 0 : 1};
}

Batch RunDrop(StampPlatform& platform, BatchPaths paths, BatchProgress* progress, RenameLog* log,
              PathSource source) {
  Batch batch;
  StampRoute route(platform, nullptr, batch);
  RunBatch(paths, source, platform, progress, batch, route, log, platform.OwnFiles());
  return batch;
}

}  // namespace stamp
