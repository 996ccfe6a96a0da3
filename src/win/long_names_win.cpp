// The long form of a path, its last name spelled as the item bears it.
#include "win/long_names_win.h"

#include <windows.h>

#include "win/path_forms_win.h"
#include "win/wide_win.h"

namespace stamp {

namespace {

// The last name as the item bears it. The long-name lookup spells a name that is no short one as
// it was given, in whatever case (Wine does so for any name that does not fit the 8.3 pattern),
// and a rename to a stamped name would write that case into the name for good; the folder's own
// entry gives the item's. A name with a wildcard would match other items, and a path without a
// folder (a drive alone) or with a stream names no entry of its own: they are kept.
Text WithOwnName(Text path) {
  const std::size_t cut = path.find_last_of(u"\\/");
  if (cut == Text::npos) return path;
  const TextView name = TextView(path).substr(cut + 1);
  if (name.empty() || name == u"." || name == u".." ||
      name.find_first_of(u"*?:") != TextView::npos) {
    return path;
  }
  WIN32_FIND_DATAW data;
  HANDLE find =
      FindFirstFileExW(W(path), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return path;
  FindClose(find);
  const std::size_t length = wcslen(data.cFileName);
  if (CompareStringOrdinal(data.cFileName, static_cast<int>(length), W(Text(name)),
                           static_cast<int>(name.size()), TRUE) == CSTR_EQUAL) {
    path.replace(path.size() - name.size(), name.size(), FromW(data.cFileName, length));
  }
  return path;
}

}  // namespace

LongForm LongName(TextView path) {
  // "/", ".", ".." and doubled "\" are resolved as the system resolves them, at every length: the
  // extended form, which long paths need, would resolve none of them.
  Text resolved(path);
  if (!IsPlainFullPath(path) && !IsExtendedOrDevice(path) &&
      path.find_first_of(u"\\/") != TextView::npos) {
    if (Text full = FullPath(path); !full.empty() && !IsExtendedOrDevice(full)) {
      resolved = std::move(full);
    }
  }
  // Asked in the ordinary form about a device name, the system answers with the device ("aux.txt"
  // becomes "aux"); the extended form that SystemPath gives keeps the item's own name.
  const Text query = SystemPath(resolved);
  const bool extended = query.starts_with(u"\\\\?\\") && !resolved.starts_with(u"\\\\?\\");
  std::uint32_t error = 0;
  // Only a short name has another long form, and short names hold a "~" (the drop takes a path
  // without one as it stands): a plain full path without one is its long form already but for
  // its last name's case, which the own name below reads. The system's lookup would list every
  // folder on the way for nothing, the larger part of a command line's own work at its start.
  const std::optional<Text> found =
      IsPlainFullPath(resolved) && !MayHoldShortName(resolved)
          ? std::optional<Text>(query)
          : PathFromCall([&](wchar_t* buffer, DWORD size) {
              const DWORD needed = GetLongPathNameW(W(query), buffer, size);
              if (needed == 0) error = GetLastError();
              return needed;
            });
  if (!found) {
    // The long form needs every folder on the way listed, which a folder one may open items in
    // but not list refuses. A path with "~" may then be a short name, and a stamp on it would
    // stay short for good.
    if (path.find(u'~') != TextView::npos) return {error != 0 ? error : ERROR_INVALID_NAME, {}};
    return {0, resolved};
  }
  Text result = WithOwnName(*found);
  if (extended && result.starts_with(u"\\\\?\\UNC\\")) return {0, u"\\\\" + result.substr(8)};
  if (extended && result.starts_with(u"\\\\?\\")) return {0, result.substr(4)};
  return {0, result};
}

Text LongName(TextView path, std::uint32_t& error) {
  LongForm read = LongName(path);
  error = read.error;
  return std::move(read.path);
}

}  // namespace stamp
