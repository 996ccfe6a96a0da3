// The stamp programs' routes on Windows: files, the settings file beside the program, the
// build's date source, and message boxes.
#pragma once

#include "../shared/fs_win.h"
#include "route.h"

namespace stamp {

// program directory + "\hidukekeisiki"; in a drive's root that is X:\hidukekeisiki.
const Text& SettingsPath();

// The build's date source over one read of the item; the program's own source file defines it.
Read<DateTime> StampTimeOf(const FileFacts& facts);

class WinStampPlatform final : public StampPlatform {
 public:
  // Message boxes are owned by this window; none before the main window exists.
  HWND owner = nullptr;

  Text LongName(TextView path, std::uint32_t& error) override;
  Read<std::uint32_t> Attributes(TextView path) override;
  std::optional<std::string> LoadSettings() override;
  AnsiDecoder Ansi() override;
  Read<DateTime> StampTime(TextView path) override;
  std::uint32_t Rename(TextView from, TextView to) override;
  void ShowSettingsProblem(PatternStatus status) override;
  void ShowFailures(const FailureList& failures) override;

 private:
  // The attributes and the times come from one read of the item.
  Text factsPath_;
  FileFacts facts_;
  // The settings file as last read, and what told it apart: it is read again as soon as any of
  // these changes.
  std::optional<std::string> settings_;
  WIN32_FILE_ATTRIBUTE_DATA settingsFacts_{};
};

}  // namespace stamp
