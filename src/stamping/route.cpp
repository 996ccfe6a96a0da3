// The per-path order is fixed: attributes, then (on a drop) the settings, then the date-time,
// the new path, and the rename. A failing path is kept for the report and the batch goes on.
#include "route.h"

namespace stamp {

PatternRead ReadPattern(StampPlatform& platform) {
  const std::optional<std::string> bytes = platform.LoadSettings();
  if (!bytes) return {};
  return DecodeSettings(*bytes, platform.Ansi());
}

namespace {

std::uint32_t ProblemOf(PatternStatus status) {
  return status == PatternStatus::kForbidden ? kReasonSettingsForbidden : kReasonSettingsMissing;
}

// Stamps one path with a pattern in hand (command line) or read for this path (drop).
void StampOne(StampPlatform& platform, const Text& path, const Text* pattern, Batch& batch) {
  if (HoldsUndecodable(path)) return batch.failures.Add(path, kErrorNoUnicodeTranslation);
  const Read<std::uint32_t> attributes = platform.Attributes(path);
  if (attributes.error != 0) return batch.failures.Add(path, attributes.error);
  PatternRead read;
  if (!pattern) {
    read = ReadPattern(platform);
    if (read.status != PatternStatus::kOk) {
      if (batch.MeetsFirst(path, ProblemOf(read.status))) platform.ShowSettingsProblem(read.status);
      return;
    }
    pattern = &read.pattern;
  }
  const Read<DateTime> time = platform.StampTime(path);
  if (time.error != 0) return batch.failures.Add(path, time.error);
  const Text renamed =
      InsertStamp(path, IsFolder(attributes.value), WriteDate(time.value, *pattern));
  if (const std::uint32_t error = RenameInFolder(platform, path, renamed); error != 0) {
    batch.failures.Add(path, error);
  }
}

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
  for (const Text& arg : args) {
    if (const auto path = CommandLinePath(platform, arg, batch))
      StampOne(platform, *path, &read.pattern, batch);
  }
  if (!batch.failures.empty()) platform.ShowFailures(batch.failures);
  return {false, batch.allDone() ? 0 : 1};
}

void RunDrop(StampPlatform& platform, const std::vector<TextView>& paths, BatchProgress* progress) {
  Batch batch;
  RunDropPaths(platform, paths, progress, batch,
               [&](const Text& path) { StampOne(platform, path, nullptr, batch); });
  if (!batch.failures.empty()) platform.ShowFailures(batch.failures);
}

}  // namespace stamp
