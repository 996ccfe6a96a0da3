// The per-path order is fixed: facts, then (on a drop) the settings, then the date-time, the new
// path, and the rename. A failing path is kept for the report and the batch goes on. A folder
// that holds other paths of the batch has its facts read before the first rename, so that its
// stamp is its own time and not that of the renames inside it.
#include "routes/stamp_route.h"

#include <map>
#include <unordered_map>

#include "routes/sidecars.h"

namespace stamp {

PatternRead ReadPattern(StampPlatform& platform) {
  const std::optional<std::string> bytes = platform.LoadSettings();
  if (!bytes) return {};
  return DecodeSettings(*bytes, platform.Ansi());
}

namespace {

bool SameTime(const DateTime& a, const DateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

// The path's folder with its final "\".
TextView FolderOf(TextView path) { return path.substr(0, LastPos(path, u'\\')); }

std::uint32_t ProblemOf(PatternStatus status) {
  return status == PatternStatus::kForbidden ? kReasonSettingsForbidden : kReasonSettingsMissing;
}

// Stamps each path with a pattern in hand (command line) or read for this path (drop).
class StampRoute final : public BatchRoute {
 public:
  StampRoute(StampPlatform& platform, const Text* pattern, Batch& batch)
      : platform_(platform), pattern_(pattern), batch_(batch) {}

  void Snapshot(std::span<const TextView> items) override {
    platform_.Snapshot(items);
    items_ = items;
    pairs_.reset();
    photoTimes_.clear();
    photoRead_.clear();
    besideOf_.clear();
    beside_.clear();
    listedSidecars_.clear();
    if (items.empty() || !platform_.PairsSidecars()) return;
    pairs_.emplace(items);
    if (pairs_->any()) {
      photoTimes_ = std::vector<std::optional<ItemTime>>(items.size());
      photoRead_ = std::vector<bool>(items.size());
    }
  }

  void Prepare(std::size_t index, const Text& path) override {
    if (!HoldsUndecodable(path)) prepared_[index] = platform_.Facts(path);
  }

  const Text* Take(const Turn& turn) override {
    const Text& path = turn.path;
    if (HoldsUndecodable(path)) return Fail(turn, kErrorNoUnicodeTranslation);
    const auto kept = prepared_.find(turn.index);
    const Read<ItemFacts> facts = kept != prepared_.end() ? kept->second : platform_.Facts(path);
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
    const bool folder = IsFolder(facts.value.attributes);
    const std::optional<ItemTime> photoTime =
        pairs_ && !folder ? PartnerTime(turn) : std::optional<ItemTime>();
    // A sidecar is not listed for its photo's fallback: the photo is.
    const Read<ItemTime> time =
        photoTime ? Read<ItemTime>{0, {photoTime->time}} : TimeOf(turn, facts.value, folder);
    if (time.error != 0) return Fail(turn, time.error);
    WriteDate(time.value.time, *pattern, stamp_);
    if (photoTime) {
      InsertSidecarStamp(path, pairs_->FormOf(turn.index), stamp_, renamed_);
    } else {
      InsertStamp(path, folder, stamp_, renamed_);
    }
    if (const std::uint32_t error = RenameInFolder(platform_, path, renamed_); error != 0) {
      return Fail(turn, error);
    }
    if (time.value.fellBack) batch_.fellBack.Add(turn.shown);
    if (pairs_ && !folder && pairs_->MayBePhoto(turn.index)) ListSidecarsLeft(turn);
    renamed_.resize(TrimmedView(renamed_).size());
    return &renamed_;
  }

 private:
  const Text* Fail(const Turn& turn, std::uint32_t error) {
    batch_.failures.Add(turn.shown, error);
    return nullptr;
  }

  // The item's own time; a photo that sidecars of the batch belong to keeps it for them, or takes
  // the one read at the turn of the first of them.
  Read<ItemTime> TimeOf(const Turn& turn, const ItemFacts& facts, bool folder) {
    if (!pairs_ || folder || !pairs_->HasSidecars(turn.index)) {
      return platform_.StampTime(turn.path, facts);
    }
    if (const std::optional<ItemTime>& kept = photoTimes_[turn.index]) return {0, *kept};
    const Read<ItemTime> time = platform_.StampTime(turn.path, facts);
    photoRead_[turn.index] = true;
    if (time.error == 0) photoTimes_[turn.index] = time.value;
    return time;
  }

  // The time of the photos the sidecar in hand belongs to, when they agree on one: nothing for a
  // sidecar without a photo in the batch, or whose photos of one stem (a raw and a JPEG) were
  // taken at different times, which then belongs to neither and takes its own time. A photo
  // that is a folder or cannot be read counts as none.
  std::optional<ItemTime> PartnerTime(const Turn& turn) {
    std::optional<ItemTime> agreed;
    for (const std::uint32_t photo : pairs_->PhotosOf(turn.index)) {
      const std::optional<ItemTime> time = PhotoTime(photo, FolderOf(turn.path));
      if (!time) continue;
      if (agreed && !SameTime(agreed->time, time->time)) return std::nullopt;
      if (!agreed) agreed = time;
    }
    return agreed;
  }

  // Read at the first of its sidecars' turns before its own, where it stands now (beside the
  // sidecar), and kept for its own turn and its other sidecars.
  std::optional<ItemTime> PhotoTime(std::uint32_t photo, TextView folder) {
    if (photoRead_[photo]) return photoTimes_[photo];
    photoRead_[photo] = true;
    const Text path = Text(folder) + Text(NameOf(items_[photo]));
    if (HoldsUndecodable(path)) return std::nullopt;
    const Read<ItemFacts> facts = platform_.Facts(path);
    if (facts.error != 0 || IsFolder(facts.value.attributes)) return std::nullopt;
    const Read<ItemTime> time = platform_.StampTime(path, facts.value);
    if (time.error == 0) photoTimes_[photo] = time.value;
    return photoTimes_[photo];
  }

  // The sidecars of the photo just renamed that stand beside it and that the batch does not hold,
  // each listed once; its folder is listed at the first photo renamed in it.
  void ListSidecarsLeft(const Turn& turn) {
    const TextView folder = FolderOf(turn.path);
    const auto [at, fresh] =
        besideOf_.try_emplace(FoldedText(folder), static_cast<std::uint32_t>(beside_.size()));
    if (fresh) beside_.emplace_back(platform_.SidecarNames(folder.substr(0, folder.size() - 1)));
    const SidecarsBeside& listing = beside_[at->second];
    const TextView given = items_[turn.index];
    const TextView givenFolder = FolderOf(given);
    const TextView shownFolder = FolderOf(turn.shown);
    for (const TextView name : listing.Of(NameOf(given))) {
      if (pairs_->Holds(Text(givenFolder) + Text(name))) continue;
      const Text shown = Text(shownFolder) + Text(name);
      if (listedSidecars_.try_emplace(FoldedText(shown), 0).second) {
        batch_.fellBack.AddSidecar(shown);
      }
    }
  }

  // The settings as the platform gives them for this path, decoded anew only when their bytes
  // differ from the last path's.
  const PatternRead& ReadSettings() {
    std::optional<std::string> bytes = platform_.LoadSettings();
    if (!bytes) {
      settings_.reset();
      read_ = {};
    } else if (!settings_ || *settings_ != *bytes) {
      read_ = DecodeSettings(*bytes, platform_.Ansi());
      settings_ = std::move(bytes);
    }
    return read_;
  }

  StampPlatform& platform_;
  const Text* pattern_;
  Batch& batch_;
  std::map<std::size_t, Read<ItemFacts>> prepared_;
  // The batch's paths, its sidecars paired with its photos where the platform pairs them, the
  // photos' times kept for their sidecars (none: no time to give), each folder's sidecars as
  // listed, by the folder's folded text, and the sidecars listed as left.
  std::span<const TextView> items_;
  std::optional<SidecarPairs> pairs_;
  std::vector<std::optional<ItemTime>> photoTimes_;
  std::vector<bool> photoRead_;
  std::unordered_map<Text, std::uint32_t> besideOf_;  // into beside_
  std::vector<SidecarsBeside> beside_;
  std::unordered_map<Text, std::uint32_t> listedSidecars_;
  // Buffers every path reuses: the settings last read and their pattern, the stamp and the new
  // path of the path in hand.
  std::optional<std::string> settings_;
  PatternRead read_;
  Text stamp_, renamed_;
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

Batch RunDrop(StampPlatform& platform, std::span<const TextView> paths, BatchProgress* progress,
              RenameLog* log, PathSource source) {
  Batch batch;
  StampRoute route(platform, nullptr, batch);
  RunBatch(paths, source, platform, progress, batch, route, log, platform.OwnFiles());
  return batch;
}

}  // namespace stamp
