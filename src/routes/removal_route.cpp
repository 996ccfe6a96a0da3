// Both routes check the name before the rule, so that a path without a stamp is never emptied,
// cut short or moved into another folder. The first such path of a batch is shown in a box at
// once, later ones go in the failures' report when the batch ends.
#include "routes/removal_route.h"

#include "core/folder_rename.h"
#include "routes/route_turns.h"
#include "stamps/strip.h"

namespace stamp {
namespace {

class StripRoute final : public BatchRoute, RouteTurns {
 public:
  StripRoute(RemovalPlatform& platform, Batch& batch) : RouteTurns(batch), platform_(platform) {}

  // Nothing is read of an item but what its rename needs, which the platform may read ahead.
  void Snapshot(BatchPaths items) override { platform_.Snapshot(items); }
  void Prepare(std::size_t, const Text&) override {}
  ItemId TakenIdentity() const override { return platform_.RenamedIdentity(); }

  const Text* TakenFrom() const override { return OwnCaseTaken(); }

  const Text* Take(const Turn& turn) override {
    ForgetOwnCase();
    if (HoldsUndecodable(turn.path)) return Fail(turn, kErrorNoUnicodeTranslation);
    const Text& path = OwnCase(platform_, turn.path);
    const TextView name = NameOf(path);
    if (!CarriesStamp(name)) {
      if (batch_.MeetsFirst(turn.shown, kReasonNoDate)) platform_.ShowNoStamp(name);
      return nullptr;
    }
    StripPath(path, stripped_);
    if (const std::uint32_t error = RenameInFolder(platform_, path, stripped_); error != 0) {
      return Fail(turn, error);
    }
    stripped_.resize(TrimmedView(stripped_).size());
    return &stripped_;
  }

 private:
  RemovalPlatform& platform_;
  Text stripped_;  // the new path of the path in hand
};

}  // namespace

StartResult RunRemovalCommandLine(RemovalPlatform& platform, const std::vector<Text>& args) {
  if (args.empty()) return {true, 0};
  Batch batch;
  StripRoute route(platform, batch);
  const std::vector<TextView> given(args.begin(), args.end());
  RunBatch(given, PathSource::kCommandLine, platform, nullptr, batch, route, nullptr,
           platform.OwnFiles());
  if (!batch.failures.empty()) platform.ShowFailures(batch.failures);
  return {false, batch.allDone() ? 0 : 1};
}

Batch RunRemovalDrop(RemovalPlatform& platform, BatchPaths paths, BatchProgress* progress,
                     RenameLog* log, PathSource source) {
  Batch batch;
  StripRoute route(platform, batch);
  RunBatch(paths, source, platform, progress, batch, route, log, platform.OwnFiles());
  return batch;
}

}  // namespace stamp
