// Each path costs one rename, and one read of its own facts unless its folder's listing gave
// them; the settings file's facts are read again only when the program's folder has changed, and
// the file whole only when they differ.
#include "win/stamp_platform_win.h"

#include <cwchar>

#include "core/program_name.h"
#include "routes/sidecars.h"
#include "win/ansi_win.h"
#include "win/error_text_win.h"
#include "win/item_reads_win.h"
#include "win/path_forms_win.h"
#include "win/program_file_win.h"
#include "win/rename_win.h"
#include "win/report_win.h"
#include "win/whole_file_win.h"
#include "core/texts.h"
#include "win/ui_win.h"
#include "win/wide_win.h"
#include "win/thread_values_win.h"
#include "win/time_win.h"

namespace stamp {

const Text& SettingsPath() {
  static const Text path = ProgramDirectory() + u"\\" + kSettingsFileName;
  return path;
}

Text WinStampPlatform::LongName(TextView path, std::uint32_t& error) {
  return stamp::LongName(path, error);
}

void WinStampPlatform::Snapshot(std::span<const TextView> items) {
  // A build that pairs sidecars asks which are beside each photo renamed: the listings keep
  // their names.
  if (kSidecarPairing) {
    listings_.KeepNames([](TextView name) { return SidecarKindOf(name) != SidecarKind::kNone; });
  }
  listings_.List(items);
}

// The settings file beside the program's own file in its long form: the settings path as the
// program reads it may spell the folder by its short name.
std::span<const Text> WinStampPlatform::OwnFiles() {
  static const Text files[] = {
      ProgramFile(),
      ProgramFile().substr(0, LastPos(ProgramFile(), u'\\')) + kSettingsFileName,
  };
  return files;
}

Read<ItemFacts> WinStampPlatform::Facts(TextView path) { return listings_.Read(path); }

Read<ItemId> WinStampPlatform::IdentityOf(TextView path) { return ReadIdentity(path); }

namespace {

bool SameFile(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b) {
  const auto same = [](const FILETIME& x, const FILETIME& y) {
    return x.dwLowDateTime == y.dwLowDateTime && x.dwHighDateTime == y.dwHighDateTime;
  };
  return a.dwFileAttributes == b.dwFileAttributes && a.nFileSizeLow == b.nFileSizeLow &&
         a.nFileSizeHigh == b.nFileSizeHigh && same(a.ftLastWriteTime, b.ftLastWriteTime) &&
         same(a.ftCreationTime, b.ftCreationTime);
}

}  // namespace

WinStampPlatform::~WinStampPlatform() {
  if (folderWatch_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(folderWatch_);
}

namespace {

// How long a look at the settings file holds during a batch: a change made meanwhile (by hand:
// 設定 waits for the batch) counts from the first path read after this much time, instead of a
// read of the file's facts for every path, which costs about what the path's own read does.
constexpr ULONGLONG kSettingsLookMs = 50;

constexpr DWORD kFolderChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                 FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                 FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

}  // namespace

// A file written, replaced or removed meanwhile counts from the next path read after its change is
// seen. The program's folder is watched from the second look on: the file's facts are read again
// only when the watch has fired since the last look (or, where the folder cannot be watched, at
// every look), and a look is taken at most once every kSettingsLookMs. Only its facts are read
// while it stays the same file; opening and reading it costs several times a rename under Wine.
std::optional<std::string> WinStampPlatform::LoadSettings() {
  const ULONGLONG now = GetTickCount64();
  if (looked_) {
    if (now - lookedAt_ < kSettingsLookMs) return settings_;
    lookedAt_ = now;
    if (!watchTried_) {
      // Made before the facts are read again below: a change after that read fires it.
      watchTried_ = true;
      // The settings file's own folder, as its path spells it (a drive's root keeps its "\\").
      const Text folder =
          SettingsPath().substr(0, SettingsPath().size() - (std::size(kSettingsFileName) - 1));
      folderWatch_ = FindFirstChangeNotificationW(W(folder), FALSE, kFolderChanges);
    } else if (folderWatch_ != INVALID_HANDLE_VALUE) {
      if (WaitForSingleObject(folderWatch_, 0) != WAIT_OBJECT_0) return settings_;
      FindNextChangeNotification(folderWatch_);
    }
  }
  looked_ = true;
  lookedAt_ = now;
  WIN32_FILE_ATTRIBUTE_DATA facts;
  // The form the system reads it in, made once.
  static const Text systemPath = SystemPath(SettingsPath());
  if (!GetFileAttributesExW(W(systemPath), GetFileExInfoStandard, &facts) ||
      (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    settings_.reset();
    settingsProblem_ = PatternStatus::kUnreadable;
    return std::nullopt;
  }
  // Its size, told by the facts already read, keeps a file far too large to be one unread.
  if ((static_cast<std::uint64_t>(facts.nFileSizeHigh) << 32 | facts.nFileSizeLow) >
      kLargestWholeFile) {
    settings_.reset();
    settingsProblem_ = PatternStatus::kTooLarge;
    return std::nullopt;
  }
  if (!settings_ || !SameFile(facts, settingsFacts_)) {
    settings_ = ReadWholeFile(SettingsPath());
    settingsFacts_ = facts;
  }
  settingsProblem_ = PatternStatus::kUnreadable;
  return settings_;
}

AnsiDecoder WinStampPlatform::Ansi() { return DecodeAnsi; }

Read<ItemTime> WinStampPlatform::StampTime(TextView path, const ItemFacts& facts) {
  return StampTimeOf(path, facts, dates_);
}

namespace {

constexpr std::uint64_t kDay = 24ull * 60 * 60 * 10'000'000;

}  // namespace

const CaptureLimits& BatchDates::Limits() {
  if (!limits_) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    CaptureLimits limits;
    limits.latestUtcFileTime =
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) + kDay;
    const FILETIME tomorrow{static_cast<DWORD>(limits.latestUtcFileTime),
                            static_cast<DWORD>(limits.latestUtcFileTime >> 32)};
    const Read<DateTime> local = LocalTimeOf(tomorrow);
    limits.latestWallClock = local.error == 0 ? local.value : Now();
    limits_ = limits;
  }
  return *limits_;
}

Read<DateTime> ModifiedTimeOf(const ItemFacts& facts) {
  return LocalTimeOf(FileTimeOf(facts.lastWrite));
}

namespace {

// The thread's buffer for the path's system form: a batch's files cost no allocation.
PerThread<Text> openPaths;

}  // namespace

ReadOnlyFile::ReadOnlyFile(TextView path) {
  handle_ = CreateFileW(SystemPathIn(path, openPaths.Get()), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) error_ = GetLastError();
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

// One ReadFile at the offset, which the OVERLAPPED carries (more only for a read beyond 1 GiB);
// reads past the end give what there is.
std::uint32_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into,
                                   std::size_t& got) {
  got = 0;
  if (handle_ == INVALID_HANDLE_VALUE) return error_;
  while (got < into.size()) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + got;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    const std::size_t left = into.size() - got;
    const DWORD ask = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD read = 0;
    if (!ReadFile(handle_, into.data() + got, ask, &read, &at)) {
      const DWORD error = GetLastError();
      return error == ERROR_HANDLE_EOF ? 0 : error;
    }
    got += read;
    // A file gives fewer bytes than asked only at its end: no second call to learn it.
    if (read < ask) break;
  }
  return 0;
}

std::uint32_t WinStampPlatform::Rename(TextView from, TextView to) {
  return RenameItem(from, to, ReadFacts(from).value.attributes);
}

// The route hands the facts it read of the item, so that the rename reads nothing again.
std::uint32_t WinStampPlatform::RenameKnown(TextView from, TextView to, const ItemFacts& facts) {
  return RenameItem(from, to, facts.attributes);
}

// From the batch's listing of the folder where it made one; else one listing of the whole folder,
// of which only the sidecars' names are kept: one query a buffer costs less than four reads of
// possible names for each photo.
std::vector<Text> WinStampPlatform::SidecarNames(TextView folder) {
  if (const std::vector<Text>* kept = listings_.KeptNames(Text(folder) + u"\\")) return *kept;
  std::vector<Text> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(W(SystemPath(Text(folder) + u"\\*")), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const TextView name(reinterpret_cast<const char16_t*>(data.cFileName),
                        std::wcslen(data.cFileName));
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        SidecarKindOf(name) != SidecarKind::kNone) {
      names.emplace_back(name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

void WinStampPlatform::ShowSettingsProblem(PatternStatus status) {
  boxes_.Show(status == PatternStatus::kForbidden  ? texts::kSettingsForbidden
              : status == PatternStatus::kTooLarge ? texts::kSettingsTooLarge
                                                   : texts::kSettingsMissing,
              kProgramName, 0);
}

void WinStampPlatform::ShowFailures(const FailureList& failures, const PathList& fellBack) {
  // The command line's report: no window yet, the primary monitor holds it.
  ShowReport(nullptr, BatchReport(failures, ErrorText, fellBack));
}

}  // namespace stamp
