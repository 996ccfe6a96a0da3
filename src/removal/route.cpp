// Both routes check the name before the rule, so that a path without a stamp is never emptied,
// cut short or moved into another folder; the report of each such path comes at once, the
// failures' report when the batch ends.
#include "route.h"

#include "strip.h"

namespace stamp {
namespace {

struct Tally {
  FailureList failures;
  bool reported = false;
};

void StripOne(RemovalPlatform& platform, TextView path, Tally& tally) {
  const TextView name = NameOf(path);
  if (!CarriesStamp(name)) {
    tally.reported = true;
    return platform.ShowNoStamp(name);
  }
  if (const std::uint32_t error = RenameInFolder(platform, path, StripPath(path)); error != 0) {
    tally.failures.Add(path, error);
  }
}

void Finish(RemovalPlatform& platform, const Tally& tally) {
  if (!tally.failures.empty()) platform.ShowFailures(tally.failures);
}

}  // namespace

StartResult RunRemovalCommandLine(RemovalPlatform& platform, const std::vector<Text>& args) {
  if (args.empty()) return {true, 0};
  Tally tally;
  for (const Text& arg : args) {
    std::uint32_t error = 0;
    const Text path = platform.LongName(arg, error);
    if (error != 0) {
      tally.failures.Add(arg, error);
    } else {
      StripOne(platform, path, tally);
    }
  }
  Finish(platform, tally);
  return {false, tally.reported || !tally.failures.empty() ? 1 : 0};
}

void RunRemovalDrop(RemovalPlatform& platform, const std::vector<TextView>& paths) {
  Tally tally;
  for (const TextView path : paths) StripOne(platform, path, tally);
  Finish(platform, tally);
}

}  // namespace stamp
