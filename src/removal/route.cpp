// Both routes check the name before the rule, so that a path without a stamp is never emptied,
// cut short or moved into another folder. The first such path of a batch is shown in a box at
// once, later ones go in the failures' report when the batch ends.
#include "route.h"

#include "strip.h"

namespace stamp {
namespace {

void StripOne(RemovalPlatform& platform, const Text& path, Batch& batch) {
  if (HoldsUndecodable(path)) return batch.failures.Add(path, kErrorNoUnicodeTranslation);
  const TextView name = NameOf(path);
  if (!CarriesStamp(name)) {
    if (batch.MeetsFirst(path, kReasonNoDate)) platform.ShowNoStamp(name);
    return;
  }
  if (const std::uint32_t error = RenameInFolder(platform, path, StripPath(path)); error != 0) {
    batch.failures.Add(path, error);
  }
}

void Finish(RemovalPlatform& platform, const Batch& batch) {
  if (!batch.failures.empty()) platform.ShowFailures(batch.failures);
}

}  // namespace

StartResult RunRemovalCommandLine(RemovalPlatform& platform, const std::vector<Text>& args) {
  if (args.empty()) return {true, 0};
  Batch batch;
  for (const Text& arg : args) {
    if (const auto path = CommandLinePath(platform, arg, batch)) StripOne(platform, *path, batch);
  }
  Finish(platform, batch);
  return {false, batch.allDone() ? 0 : 1};
}

void RunRemovalDrop(RemovalPlatform& platform, const std::vector<TextView>& paths,
                    BatchProgress* progress) {
  Batch batch;
  RunDropPaths(platform, paths, progress, batch,
               [&](const Text& path) { StripOne(platform, path, batch); });
  Finish(platform, batch);
}

}  // namespace stamp
