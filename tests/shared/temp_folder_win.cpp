// Test folders are removed by hand, item by item with the extended form, so that nothing is
// ever deleted outside them.
#include "temp_folder_win.h"

#include <algorithm>

#include "win/wide_win.h"

namespace stamp::testing_win {
namespace {

Text TempRoot() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  return FromW(buffer, length);
}

// Starts a Unix program, which Wine runs when given its Unix path. Wine tells neither when it
// ends nor how, so the caller waits for what it does to show.
bool StartUnix(const std::string& line) {
  std::wstring command(line.begin(), line.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Waits up to ten seconds for a name to come into a folder's list (or leave it): a link is listed
// whether or not its target is there.
bool AwaitName(const Text& path, bool listed) {
  const std::size_t cut = LastPos(path, u'\\');
  const Text folder = path.substr(0, cut - 1), name = path.substr(cut);
  for (int i = 0; i < 1000; ++i) {
    const std::vector<Text> names = NamesIn(folder);
    if ((std::find(names.begin(), names.end(), name) != names.end()) == listed) return true;
    Sleep(10);
  }
  return false;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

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

Text OtherDrivePath(const Text& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (!unixName) return Text();
  char* unix = unixName(W(path));
  if (!unix) return Text();
  Text other = u"Z:";
  for (const char* c = unix; *c; ++c) {
    if (static_cast<unsigned char>(*c) >= 0x80) {
      other.clear();
      break;
    }
    other += *c == '/' ? u'\\' : static_cast<char16_t>(*c);
  }
  HeapFree(GetProcessHeap(), 0, unix);
  if (other.empty() || GetFileAttributesW(W(other)) == INVALID_FILE_ATTRIBUTES) return Text();
  return other;
}

UnixLink::UnixLink(const Text& link, const std::string& target) {
  // Wine's own export gives the Unix path of a Windows one; it exists under Wine only.
  using UnixName = char*(CDECL*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  // Links are made inside the temporary folder only, as folders are removed there only.
  const Text root = TempRoot();
  if (!unixName || link.size() <= root.size() || link.substr(0, root.size()) != root) return;
  // The folder's Unix path, and the link's name after it.
  const std::size_t cut = LastPos(link, u'\\');
  char* folder = unixName(W(link.substr(0, cut - 1)));
  if (!folder) return;
  std::string path = folder;
  HeapFree(GetProcessHeap(), 0, folder);
  if (!path.ends_with('/')) path += '/';
  // Only ASCII paths are written into the command line as they stand.
  for (const char16_t c : link.substr(cut)) {
    if (c >= 0x80) return;
    path += static_cast<char>(c);
  }
  for (const char c : path + target) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '"') return;
  }
  if (StartUnix("/bin/ln -s " + Quoted(target) + " " + Quoted(path)) && AwaitName(link, true)) {
    unixPath_ = path;
    link_ = link;
  }
}

UnixLink::~UnixLink() {
  if (made() && StartUnix("/bin/rm -f " + Quoted(unixPath_))) AwaitName(link_, false);
}

}  // namespace stamp::testing_win
