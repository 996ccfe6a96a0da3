// The files of the drop route: the paths of a set as scripts/bench.sh makes them, their checks
// after a drop, and the untimed renames that put them back.
#include <algorithm>
#include <cwchar>
#include <map>

#include "bench_win.h"

namespace bench {

namespace {

// Builds two parallel lists of paths, plain and stamped, in which one index stands for one file;
// the checks and renames walk such lists in step. A drop that removes stamps has a known outcome,
// so Verify compares it with the expected names. A drop that adds them may choose the stamp, so
// StampedNames reads the real names from the folders and returns them in the order of the plain
// ones, ready for RenameAll to undo.
std::wstring Printf(const wchar_t* format, std::size_t a, std::size_t b) {
  wchar_t buffer[128];
  const int n = std::swprintf(buffer, 128, format, a, b);
  return std::wstring(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The index picks the extension in a cycle of ten, so a set is the same each time it is laid out:
// 0 to 6 are .jpg, 7 is .heic, 8 and 9 are .mp4, and 10 is .jpg again.
const wchar_t* MixedExtension(std::size_t i) {
  static const wchar_t* const kTen[] = {L".jpg", L".jpg", L".jpg",  L".jpg", L".jpg",
                                        L".jpg", L".jpg", L".heic", L".mp4", L".mp4"};
  return kTen[i % 10];
}

Layout MakeLayout(const std::wstring& root, const std::wstring& set, const std::wstring& stamp,
                  std::size_t n, const std::wstring& extension) {
  Layout layout;
  layout.plain.reserve(n);
  layout.stamped.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The file number runs on across folders rather than starting again: file kPerFolder is the
    // first one in d0001.
    const std::wstring stem =
        root + L"\\files\\" + set + Printf(L"\\d%04zu\\f%06zu", i / kPerFolder, i);
    const std::wstring end = extension == kMixed ? MixedExtension(i) : extension;
    layout.plain.push_back(stem + end);
    layout.stamped.push_back(stem + L"[" + stamp + L"]" + end);
  }
  // The plain names must be the ones on disk at this point; a set still under its stamped names
  // fails here as well.
  for (const std::wstring& path : layout.plain) {
    if (!Exists(path)) Fail("the bench files are missing: scripts/bench.sh creates them");
  }
  return layout;
}

void Verify(const std::vector<std::wstring>& from, const std::vector<std::wstring>& to,
            const char* who) {
  std::size_t missing = 0;
  for (std::size_t i = 0; i < to.size(); ++i) {
    // Both halves matter: the new name must be there and the old one gone, so a copy does not pass
    // for a rename.
    if (!Exists(to[i]) || Exists(from[i])) {
      if (missing++ == 0) {
        std::printf("  %s: %ls was not renamed to %ls\n", who, from[i].c_str(), to[i].c_str());
      }
    }
  }
  if (missing != 0) {
    std::printf("  %s: %zu of %zu paths not renamed\n", who, missing, to.size());
    Fail("a program or the baseline left files unrenamed");
  }
}

void RenameAll(const std::vector<std::wstring>& from, const std::vector<std::wstring>& to) {
  for (std::size_t i = 0; i < from.size(); ++i) {
    // Without the flag to replace, a move onto a name that is already taken fails instead of
    // overwriting that file.
    if (!MoveFileExW(from[i].c_str(), to[i].c_str(), 0)) Fail("cannot put a file name back");
  }
}

std::vector<std::wstring> StampedNames(const std::vector<std::wstring>& plain,
                                       const std::wstring& fileStamp, const std::wstring& earliest,
                                       const std::wstring& latest) {
  std::vector<std::wstring> stamped;
  stamped.reserve(plain.size());
  std::map<std::wstring, std::wstring> named;  // of the folder in hand: plain name -> name
  std::wstring folder;
  for (const std::wstring& path : plain) {
    const std::size_t slash = path.rfind(L'\\') + 1;
    // A folder is listed once, when its first path comes up, so paths of one folder must stand
    // together in the list. The length, which includes the last backslash, is compared before the
    // text.
    if (folder.size() != slash || path.compare(0, slash, folder) != 0) {
      folder = path.substr(0, slash);
      named.clear();
      WIN32_FIND_DATAW data;
      HANDLE search = FindFirstFileW((folder + L"*").c_str(), &data);
      if (search == INVALID_HANDLE_VALUE) Fail("cannot list a folder of the bench files");
      do {
        const std::wstring name = data.cFileName;
        const std::size_t open = name.find(L'[');
        if (open == std::wstring::npos) continue;  // ".", ".." and names left plain
        const std::size_t close = name.find(L']', open);
        const std::wstring time =
            close == std::wstring::npos ? L"" : name.substr(open + 1, close - open - 1);
        // A missing bracket leaves the time empty and fails on its length. The commas around both
        // sides make only a whole entry of fileStamp match. Times of 14 digits sort as text in the
        // order of time, so plain comparison bounds them.
        if (time.size() != 14 ||
            ((L"," + fileStamp + L",").find(L"," + time + L",") == std::wstring::npos &&
             (time < earliest || time > latest))) {
          std::printf("  a stamping drop gave %ls\n", data.cFileName);
          Fail("a stamp is neither the file's time nor the time of its drop");
        }
        // Cutting out the bracketed part gives the key: a[20240102030405].jpg is kept under a.jpg.
        named[name.substr(0, open) + name.substr(close + 1)] = name;
      } while (FindNextFileW(search, &data));
      FindClose(search);
    }
    const auto found = named.find(path.substr(slash));
    if (found == named.end() || Exists(path)) {
      std::printf("  %ls was not renamed\n", path.c_str());
      Fail("a stamping drop left files unrenamed");
    }
    stamped.push_back(folder + found->second);
  }
  return stamped;
}

std::wstring LocalStamp() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t buffer[32];
  const int n = std::swprintf(buffer, 32, L"%04u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay,
                              t.wHour, t.wMinute, t.wSecond);
  return std::wstring(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace bench
