// The stamp programs' routes on Windows: files, the settings file beside the program, the
// build's date source, and message boxes.
#pragma once

#include "win/folder_facts_win.h"
#include "win/long_names_win.h"
#include "win/ui_win.h"
#include "stamps/capture_time.h"
#include "routes/stamp_route.h"

namespace stamp {

// program directory + "\hidukekeisiki"; in a drive's root that is X:\hidukekeisiki.
const Text& SettingsPath();

// What a date source keeps for one batch, taken at its first ask: the latest capture time that
// counts, tomorrow by the PC's clock, so that a batch's files cost no read of the clock and no
// conversion of it (a batch lasts minutes; the limit is a day).
class BatchDates {
 public:
  const CaptureLimits& Limits();
  // The capture reader's block, kept from one file to the next.
  CaptureBuffer buffer;

 private:
  std::optional<CaptureLimits> limits_;
};

// The build's date source over the item: its path and its facts as the batch read them
// (attributes, last-write time as a FILETIME's 100 ns since 1601, size), which it may open for
// reading (ReadOnlyFile), and what its batch keeps. The program's own source file defines it.
Read<ItemTime> StampTimeOf(TextView path, const ItemFacts& facts, BatchDates& dates);

// How the build pairs a batch's sidecars with its photos (routes/sidecars.h), or nullptr for a
// build that stamps each file by its own time. The program's own source file defines it, so
// that only the build that pairs them carries the pairing.
using SidecarPairing = std::unique_ptr<SidecarRoute> (*)(StampPlatform& platform,
                                                         std::span<const TextView> items);
extern const SidecarPairing kSidecarPairing;

// The item's last-write time in local time, as the modification time is stamped.
Read<DateTime> ModifiedTimeOf(const ItemFacts& facts);

// A file opened once for positional reads, with every other opener let in to read, write or
// delete it meanwhile; closed when it goes.
class ReadOnlyFile final : public PositionalFile {
 public:
  explicit ReadOnlyFile(TextView path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  // 0 when open, else the system's error code.
  std::uint32_t error() const { return error_; }
  std::uint32_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into,
                       std::size_t& got) override;

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::uint32_t error_ = 0;
};

// One batch's platform: made for a command line, or on a drop's thread for that drop alone, so
// that what it keeps between paths is the batch's own.
class WinStampPlatform final : public StampPlatform {
 public:
  explicit WinStampPlatform(MessageBoxes& boxes) : boxes_(boxes) {}
  ~WinStampPlatform();
  WinStampPlatform(const WinStampPlatform&) = delete;
  WinStampPlatform& operator=(const WinStampPlatform&) = delete;

  Text LongName(TextView path, std::uint32_t& error) override;
  void Snapshot(std::span<const TextView> items) override;
  void IdentifyEach(bool each) override { listings_.ListEvery(each); }
  TextView OwnName(TextView path) override { return listings_.OwnName(path); }
  std::span<const Text> OwnFiles() override;
  Read<ItemFacts> Facts(TextView path) override;
  Read<ItemId> IdentityOf(TextView path) override;
  std::optional<std::string> LoadSettings() override;
  PatternStatus SettingsProblem() override { return settingsProblem_; }
  AnsiDecoder Ansi() override;
  Read<ItemTime> StampTime(TextView path, const ItemFacts& facts) override;
  std::uint32_t Rename(TextView from, TextView to) override;
  std::unique_ptr<SidecarRoute> Sidecars(std::span<const TextView> items) override {
    return kSidecarPairing ? kSidecarPairing(*this, items) : nullptr;
  }
  std::vector<Text> SidecarNames(TextView folder) override;
  std::uint32_t RenameKnown(TextView from, TextView to, const ItemFacts& facts) override;
  void ShowSettingsProblem(PatternStatus status) override;
  void ShowFailures(const FailureList& failures, const PathList& fellBack) override;

 private:
  MessageBoxes& boxes_;
  FolderListings listings_;
  PatternStatus settingsProblem_ = PatternStatus::kUnreadable;
  // The settings file as last read, and what told it apart: it is read again as soon as any of
  // these changes.
  std::optional<std::string> settings_;
  WIN32_FILE_ATTRIBUTE_DATA settingsFacts_{};
  // Whether and when the settings file was last looked at, and the watch on the program's
  // folder that tells whether to look again, made at the first look after the first (a command
  // line, which reads it once, makes none).
  bool looked_ = false;
  ULONGLONG lookedAt_ = 0;
  HANDLE folderWatch_ = INVALID_HANDLE_VALUE;
  bool watchTried_ = false;
  BatchDates dates_;
};

}  // namespace stamp
