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

// Stamps one path with a pattern in hand (command line) or read for this path (drop).
void StampOne(StampPlatform& platform, TextView path, const Text* pattern, FailureList& failures) {
  const Read<std::uint32_t> attributes = platform.Attributes(path);
  if (attributes.error != 0) return failures.Add(path, attributes.error);
  PatternRead read;
  if (!pattern) {
    read = ReadPattern(platform);
    if (read.status != PatternStatus::kOk) return platform.ShowSettingsProblem(read.status);
    pattern = &read.pattern;
  }
  const Read<DateTime> time = platform.StampTime(path);
  if (time.error != 0) return failures.Add(path, time.error);
  const Text renamed =
      InsertStamp(path, IsFolder(attributes.value), WriteDate(time.value, *pattern));
  if (const std::uint32_t error = RenameInFolder(platform, path, renamed); error != 0) {
    failures.Add(path, error);
  }
}

}  // namespace

StartResult RunCommandLine(StampPlatform& platform, const std::vector<Text>& args) {
  if (args.empty()) return {true, 0};
  const PatternRead read = ReadPattern(platform);
  if (read.status != PatternStatus::kOk) {
    platform.ShowSettingsProblem(read.status);
    return {true, 0};
  }
  FailureList failures;
  for (const Text& arg : args) {
    std::uint32_t error = 0;
    const Text path = platform.LongName(arg, error);
    if (error != 0) {
      failures.Add(arg, error);
    } else {
      StampOne(platform, path, &read.pattern, failures);
    }
  }
  if (failures.empty()) return {false, 0};
  platform.ShowFailures(failures);
  return {false, 1};
}

void RunDrop(StampPlatform& platform, const std::vector<TextView>& paths) {
  FailureList failures;
  for (const TextView path : paths) StampOne(platform, path, nullptr, failures);
  if (!failures.empty()) platform.ShowFailures(failures);
}

}  // namespace stamp
