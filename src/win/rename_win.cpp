// The rename of one item in place, which never replaces, copies or follows a link.
#include "win/rename_win.h"

#include <windows.h>

#include "core/device_name.h"
#include "win/path_forms_win.h"
#include "win/wide_win.h"

namespace stamp {

namespace {

// The path the system gives for an open item, in the extended form; empty when it gives none.
Text FinalPath(TextView path, DWORD flags) {
  HANDLE item =
      CreateFileW(W(SystemPath(path)), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (item == INVALID_HANDLE_VALUE) return Text();
  const std::optional<Text> result = PathFromCall([&](wchar_t* buffer, DWORD size) {
    return GetFinalPathNameByHandleW(item, buffer, size, 0);
  });
  CloseHandle(item);
  return result.value_or(Text());
}

// The system's own comparison, for paths the system gave, whatever its table holds.
bool SamePathToSystem(TextView a, TextView b) {
  return CompareStringOrdinal(W(Text(a)), static_cast<int>(a.size()), W(Text(b)),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// An item that carries the reparse point attribute (a link, a junction) is itself the item named
// only when the system places it at the path named. Windows does for a link, so that its rename
// renames the link; Wine gives the link's target, and its rename would move the target, from
// wherever it is, into the link's folder.
bool IsItemAtItsPath(TextView path) {
  const std::size_t cut = LastPos(path, u'\\');
  const TextView folder = cut == 0 ? TextView(u".") : path.substr(0, cut > 3 ? cut - 1 : cut);
  const Text own = FinalPath(path, FILE_FLAG_OPEN_REPARSE_POINT);
  Text expected = FinalPath(folder, 0);
  if (own.empty() || expected.empty()) return false;
  if (expected.back() != u'\\') expected += u'\\';
  return SamePathToSystem(own, expected + Text(path.substr(cut)));
}

}  // namespace

std::uint32_t RenameItem(TextView from, TextView to, std::uint32_t attributes) {
  // A name beyond 255 characters fits no file system, and a path beyond 32,767 cannot be given
  // to the system at all (Wine cuts it short and renames the item to what is left): both are
  // refused here with the reason that says so.
  constexpr std::size_t kLongestName = 255, kLongestPath = 32767;
  PathBuffers& buffers = pathBuffers.Get();
  const wchar_t* target = SystemPathIn(to, buffers.toPath);
  if (NameOf(to).size() > kLongestName || buffers.toPath.size() > kLongestPath) {
    return ERROR_FILENAME_EXCED_RANGE;
  }
  // An item of that name could be reached only in the extended form, and as a device otherwise.
  if (IsDeviceName(LastName(to))) return ERROR_INVALID_NAME;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      !IsItemAtItsPath(from)) {
    return ERROR_CANT_RESOLVE_FILENAME;
  }
  if (MoveFileExW(SystemPathIn(from, buffers.fromPath), target, 0)) return 0;
  return GetLastError();
}

std::uint32_t ItemFiles::Rename(TextView from, TextView to) {
  return RenameItem(from, to, ReadFacts(from).value.attributes);
}

}  // namespace stamp
