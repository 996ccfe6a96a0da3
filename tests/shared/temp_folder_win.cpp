// Test folders are removed by hand, item by item with the extended form, so that nothing is
// ever deleted outside them.
#include "temp_folder_win.h"

#include <algorithm>

#include "shared/wide_win.h"

namespace stamp::testing_win {
namespace {

Text TempRoot() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  return FromW(buffer, length);
}

}  // namespace

TempFolder::TempFolder(const char16_t* tag) {
  static unsigned counter = 0;
  const std::wstring unique =
      std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++counter);
  path_ = TempRoot() + tag + u"." + FromW(unique.c_str(), unique.size());
  RemoveTree(path_);
  CreateDirectoryW(W(path_), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

Text Exact(const Text& path) { return path.starts_with(u"\\\\") ? path : u"\\\\?\\" + path; }

Text MakeFile(const Text& path, const std::string& content) {
  HANDLE h = CreateFileW(W(Exact(path)), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Text();
  DWORD written = 0;
  const BOOL ok =
      WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == content.size() ? path : Text();
}

Text MakeFolder(const Text& path) {
  return CreateDirectoryW(W(Exact(path)), nullptr) ? path : Text();
}

std::string ContentOf(const Text& path) {
  HANDLE h = CreateFileW(W(Exact(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<none>";
  std::string content;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(h, buffer, sizeof buffer, &read, nullptr) && read > 0)
    content.append(buffer, read);
  CloseHandle(h);
  return content;
}

bool Exists(const Text& path) {
  return GetFileAttributesW(W(Exact(path))) != INVALID_FILE_ATTRIBUTES;
}

std::vector<Text> NamesIn(const Text& folder) {
  std::vector<Text> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(W(Exact(folder + u"\\*")), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const Text name = FromW(found.cFileName, wcslen(found.cFileName));
    if (name != u"." && name != u"..") names.push_back(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

bool SetModified(const Text& path, WORD year, WORD month, WORD day, WORD hour, WORD minute,
                 WORD second) {
  const SYSTEMTIME t{year, month, 0, day, hour, minute, second, 0};
  FILETIME f;
  if (!SystemTimeToFileTime(&t, &f)) return false;
  HANDLE h = CreateFileW(W(Exact(path)), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = SetFileTime(h, nullptr, nullptr, &f);
  CloseHandle(h);
  return ok;
}

void RemoveTree(const Text& path) {
  const Text root = TempRoot();
  if (path.size() <= root.size() || !path.starts_with(root)) return;
  const Text exact = Exact(path);
  const DWORD attributes = GetFileAttributesW(W(exact));
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(W(exact), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(W(exact));
    return;
  }
  for (const Text& name : NamesIn(path)) RemoveTree(path + u"\\" + name);
  RemoveDirectoryW(W(exact));
}

}  // namespace stamp::testing_win
