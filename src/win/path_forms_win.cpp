// The forms of a path the system takes: the extended one where the ordinary one would name
// another item or none, and the steps resolved as the system resolves them.
#include "win/path_forms_win.h"

#include "core/device_name.h"
#include "win/wide_win.h"

namespace stamp {

namespace {

constexpr std::size_t kOldLimit = 248;  // CreateDirectory's limit, below MAX_PATH

}  // namespace

bool IsExtendedOrDevice(TextView path) {
  return path.starts_with(u"\\\\?\\") || path.starts_with(u"\\\\.\\");
}

namespace {

Text ExtendedForm(TextView path) {
  if (path.size() > 2 && path[1] == u':' && path[2] == u'\\') return u"\\\\?\\" + Text(path);
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + Text(path.substr(2));
  return Text(path);
}

}  // namespace

bool IsPlainFullPath(TextView path) {
  const bool drive = path.size() > 2 && path[1] == u':' && path[2] == u'\\';
  const bool share = path.starts_with(u"\\\\") && !IsExtendedOrDevice(path);
  if (!drive && !share) return false;
  // One pass: no "/", and every name between separators neither a step nor empty (the last
  // may be empty: a root).
  std::size_t start = share ? 2 : 0;
  for (std::size_t at = start;; ++at) {
    if (at == path.size() || path[at] == u'\\') {
      const std::size_t length = at - start;
      const bool step = (length == 1 || length == 2) && path[start] == u'.' &&
                        (length == 1 || path[start + 1] == u'.');
      if (step) return false;
      if (at == path.size()) return true;
      if (length == 0) return false;
      start = at + 1;
    } else if (path[at] == u'/') {
      return false;
    }
  }
}

namespace {

// The system trims the dots and spaces that end a name, so "report.txt." would name
// "report.txt", another item or none.
bool HoldsNameTheSystemTrims(TextView path) {
  for (std::size_t end = 0; end <= path.size(); ++end) {
    if ((end == path.size() || path[end] == u'\\') && end > 0 &&
        (path[end - 1] == u'.' || path[end - 1] == u' ')) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The last name, after the last "\" or "/": the one the system may take for a device.
TextView LastName(TextView path) {
  std::size_t start = path.size();
  while (start > 0 && path[start - 1] != u'\\' && path[start - 1] != u'/') --start;
  return path.substr(start);
}

namespace {

Text SystemFullPath(TextView path) {
  const Text query(path);
  return PathFromCall([&](wchar_t* buffer, DWORD size) {
           return GetFullPathNameW(W(query), size, buffer, nullptr);
         })
      .value_or(Text());
}

}  // namespace

// The full form of a path with steps for the system to resolve. Its last name is kept as it is
// when the system would resolve it away: a step ("." or "..") names no item of its own, and a
// device's name would become the device ("C:\docs\aux.txt" gives "\\.\aux").
Text FullPath(TextView path) {
  const TextView name = LastName(path);
  if (name != u"." && name != u".." && !IsDeviceName(name)) return SystemFullPath(path);
  Text folder = SystemFullPath(
      name.size() == path.size() ? TextView(u".") : path.substr(0, path.size() - name.size()));
  if (folder.empty()) return folder;
  if (folder.back() != u'\\') folder += u'\\';
  return folder + Text(name);
}

// The extended form is taken where the ordinary one would name another item or none: beyond the
// old limit, for a name the system trims, and for a device's name, so that every call reaches
// the same item.
namespace {

// The path reaches its item as it is written.
bool TakenAsWritten(TextView path) {
  if (IsExtendedOrDevice(path)) return true;
  const bool device = IsDeviceName(LastName(path));
  if (IsPlainFullPath(path)) {
    return !device && path.size() < kOldLimit && !HoldsNameTheSystemTrims(path);
  }
  return !device && path.size() < kOldLimit;
}

}  // namespace

PerThread<PathBuffers> pathBuffers;

const wchar_t* SystemPathIn(TextView path, Text& buffer) {
  if (TakenAsWritten(path)) {
    buffer.assign(path);
  } else {
    buffer = SystemPath(path);
  }
  return W(buffer);
}

Text SystemPath(TextView path) {
  if (TakenAsWritten(path)) return Text(path);
  if (IsPlainFullPath(path)) return ExtendedForm(path);
  // The extended form resolves nothing: "/", ".", ".." and doubled "\" are resolved first, as the
  // ordinary form resolves them at any shorter length.
  const Text full = FullPath(path);
  if (full.empty() || IsExtendedOrDevice(full)) return Text(path);
  return ExtendedForm(full);
}

}  // namespace stamp
