// The settings file's facts are read again only when the program's folder has changed, and the
// file whole only when they differ.
#include "win/settings_look_win.h"

#include "win/path_forms_win.h"
#include "win/program_file_win.h"
#include "win/whole_file_win.h"
#include "win/wide_win.h"

namespace stamp {

const Text& SettingsPath() {
  static const Text path = ProgramDirectory() + u"\\" + kSettingsFileName;
  return path;
}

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

SettingsLook::~SettingsLook() {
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

// The first look, a command line's only one: a file of one pattern, opened, its facts read from
// the open file before its bytes, read whole in one read, and closed: four calls where the facts
// and the whole file's read by path take five, and the next look finds the facts known. Nothing
// when the file cannot be opened or read, or fills the read: the look then goes on as any other
// does.
std::optional<std::string> ReadAtOnce(const Text& systemPath, WIN32_FILE_ATTRIBUTE_DATA& facts) {
  HANDLE file = CreateFileW(W(systemPath), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // Read before the bytes: a change made in between is seen as a change at the next look.
  FILE_BASIC_INFO basic;
  const bool known = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic));
  char bytes[4096];
  DWORD read = 0;
  const bool whole =
      known && ReadFile(file, bytes, sizeof(bytes), &read, nullptr) && read < sizeof(bytes);
  CloseHandle(file);
  if (!whole) return std::nullopt;
  const auto fileTime = [](const LARGE_INTEGER& t) {
    return FILETIME{static_cast<DWORD>(t.QuadPart), static_cast<DWORD>(t.QuadPart >> 32)};
  };
  facts = {};
  facts.dwFileAttributes = basic.FileAttributes;
  facts.ftCreationTime = fileTime(basic.CreationTime);
  facts.ftLastAccessTime = fileTime(basic.LastAccessTime);
  facts.ftLastWriteTime = fileTime(basic.LastWriteTime);
  facts.nFileSizeLow = read;  // the whole file: fewer bytes than the read asked
  return std::string(bytes, read);
}

}  // namespace

// A file written, replaced or removed meanwhile counts from the next path read after its change is
// seen. The program's folder is watched from the second look on: the file's facts are read again
// only when the watch has fired since the last look (or, where the folder cannot be watched, at
// every look), and a look is taken at most once every kSettingsLookMs. Only its facts are read
// while it stays the same file; opening and reading it costs several times a rename under Wine.
const std::optional<std::string>& SettingsLook::Load() {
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
  // The form the system reads it in, made once.
  static const Text systemPath = SystemPath(SettingsPath());
  if (!looked_) {
    looked_ = true;
    lookedAt_ = now;
    if (std::optional<std::string> read = ReadAtOnce(systemPath, settingsFacts_)) {
      settings_ = std::move(*read);
      factsKnown_ = true;
      settingsProblem_ = PatternStatus::kUnreadable;
      return settings_;
    }
  }
  looked_ = true;
  lookedAt_ = now;
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (!GetFileAttributesExW(W(systemPath), GetFileExInfoStandard, &facts) ||
      (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    settings_.reset();
    settingsProblem_ = PatternStatus::kUnreadable;
    return settings_;
  }
  // Its size, told by the facts already read, keeps a file far too large to be one unread.
  if ((static_cast<std::uint64_t>(facts.nFileSizeHigh) << 32 | facts.nFileSizeLow) >
      kLargestWholeFile) {
    settings_.reset();
    settingsProblem_ = PatternStatus::kTooLarge;
    return settings_;
  }
  if (!settings_ || !factsKnown_ || !SameFile(facts, settingsFacts_)) {
    settings_ = ReadWholeFile(SettingsPath());
    settingsFacts_ = facts;
    factsKnown_ = true;
  }
  settingsProblem_ = PatternStatus::kUnreadable;
  return settings_;
}

}  // namespace stamp
