// The stamp programs' routes on Windows: files, the settings file beside the program, the
// build's date source, and message boxes.
#pragma once

#include "../shared/folder_facts_win.h"
#include "../shared/fs_win.h"
#include "../shared/ui_win.h"
#include "route.h"

namespace stamp {

// program directory + "\hidukekeisiki"; in a drive's root that is X:\hidukekeisiki.
const Text& SettingsPath();

// The build's date source over the item's last-write time (a FILETIME's 100 ns since 1601); the
// program's own source file defines it.
Read<DateTime> StampTimeOf(std::uint64_t lastWrite);

// One batch's platform: made for a command line, or on a drop's thread for that drop alone, so
// that what it keeps between paths is the batch's own.
class WinStampPlatform final : public StampPlatform {
 public:
  explicit WinStampPlatform(MessageBoxes& boxes) : boxes_(boxes) {}

  Text LongName(TextView path, std::uint32_t& error) override;
  void Snapshot(std::span<const TextView> items) override;
  std::span<const Text> OwnFiles() override;
  Read<ItemFacts> Facts(TextView path) override;
  std::optional<std::string> LoadSettings() override;
  AnsiDecoder Ansi() override;
  Read<DateTime> StampTime(TextView path, const ItemFacts& facts) override;
  std::uint32_t Rename(TextView from, TextView to) override;
  void ShowSettingsProblem(PatternStatus status) override;
  void ShowFailures(const FailureList& failures) override;

 private:
  MessageBoxes& boxes_;
  FolderListings listings_;
  // The attributes of the item last read, which its rename takes.
  Text factsPath_;
  std::uint32_t attributes_ = 0;
  // The settings file as last read, and what told it apart: it is read again as soon as any of
  // these changes.
  std::optional<std::string> settings_;
  WIN32_FILE_ATTRIBUTE_DATA settingsFacts_{};
};

}  // namespace stamp
