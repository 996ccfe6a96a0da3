// Each path costs one read of its facts and one rename; the settings file is read whole, once
// for a command line and once for each dropped path.
#include "platform_win.h"

#include "../shared/texts.h"
#include "../shared/ui_win.h"
#include "../shared/wide_win.h"
#include "time_win.h"

namespace stamp {

const Text& SettingsPath() {
  static const Text path = ProgramDirectory() + u"\\" + kSettingsFileName;
  return path;
}

Text WinStampPlatform::LongName(TextView path) { return stamp::LongName(path); }

Read<std::uint32_t> WinStampPlatform::Attributes(TextView path) {
  factsPath_ = path;
  facts_ = ReadFacts(path);
  return {facts_.error, facts_.attributes};
}

std::optional<std::string> WinStampPlatform::LoadSettings() {
  return ReadWholeFile(SettingsPath());
}

AnsiDecoder WinStampPlatform::Ansi() { return DecodeAnsi; }

Read<DateTime> WinStampPlatform::StampTime(TextView path) {
  if (path != factsPath_) Attributes(path);
  if (facts_.error != 0) return {facts_.error, {}};
  return StampTimeOf(facts_.lastWrite);
}

std::uint32_t WinStampPlatform::Rename(TextView from, TextView to) { return RenameItem(from, to); }

void WinStampPlatform::ShowSettingsProblem(PatternStatus status) {
  ShowMessage(
      owner,
      status == PatternStatus::kForbidden ? texts::kSettingsForbidden : texts::kSettingsMissing,
      kProgramName, 0);
}

void WinStampPlatform::ShowFailures(const FailureList& failures) {
  ShowMessage(owner, FailureReport(failures, ErrorText), kProgramName, MB_ICONERROR);
}

}  // namespace stamp
