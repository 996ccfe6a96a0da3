// Win32 file operations for the routes: wide-character calls only, no buffer of fixed size.
#include "win/fs_win.h"

#include "core/decimal.h"
#include "core/device_name.h"
#include "core/texts.h"
#include "win/thread_values_win.h"
#include "win/time_win.h"
#include "win/wide_win.h"

namespace stamp {

namespace {

constexpr std::size_t kOldLimit = 248;  // CreateDirectory's limit, below MAX_PATH

bool IsExtendedOrDevice(TextView path) {
  return path.starts_with(u"\\\\?\\") || path.starts_with(u"\\\\.\\");
}

Text ExtendedForm(TextView path) {
  if (path.size() > 2 && path[1] == u':' && path[2] == u'\\') return u"\\\\?\\" + Text(path);
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + Text(path.substr(2));
  return Text(path);
}

}  // namespace

bool IsPlainFullPath(TextView path) {
  const bool drive = path.size() > 2 && path[1] == u':' && path[2] == u'\\';
  const bool share = path.starts_with(u"\\\\") && !IsExtendedOrDevice(path);
  if ((!drive && !share) || path.find(u'/') != TextView::npos) return false;
  for (std::size_t start = share ? 2 : 0;;) {
    const std::size_t end = path.find(u'\\', start);
    const TextView name = path.substr(start, end == TextView::npos ? TextView::npos : end - start);
    if (name == u"." || name == u"..") return false;
    if (end == TextView::npos) return true;
    if (name.empty()) return false;
    start = end + 1;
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

// The last name, after the last "\" or "/": the one the system may take for a device.
TextView LastName(TextView path) {
  const std::size_t cut = path.find_last_of(u"\\/");
  return cut == TextView::npos ? path : path.substr(cut + 1);
}

// The text of a call that writes a path into a buffer: it returns the path's length, or the size
// it needs when the buffer is too small, or 0 when it fails (its reason then in GetLastError).
template <typename Call>
std::optional<Text> PathFromCall(Call call) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD needed = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (needed == 0) return std::nullopt;
    if (needed < buffer.size()) return FromW(buffer.data(), needed);
    buffer.assign(needed, L'\0');
  }
}

Text SystemFullPath(TextView path) {
  const Text query(path);
  return PathFromCall([&](wchar_t* buffer, DWORD size) {
           return GetFullPathNameW(W(query), size, buffer, nullptr);
         })
      .value_or(Text());
}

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

}  // namespace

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

// Buffers of the calls made for every path, kept by the thread that makes them, so that a
// batch's paths cost no allocation: the item read, and the two sides of a rename.
struct PathBuffers {
  Text readPath, fromPath, toPath;
};
PerThread<PathBuffers> pathBuffers;

}  // namespace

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

Read<ItemFacts> ReadFacts(TextView path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(SystemPathIn(path, pathBuffers.Get().readPath), GetFileExInfoStandard,
                            &data)) {
    return {static_cast<std::uint32_t>(GetLastError()), {}};
  }
  return {0,
          {data.dwFileAttributes,
           TicksOf(data.ftLastWriteTime),
           static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow,
           {}}};
}

Read<ItemId> ReadIdentity(TextView path) {
  HANDLE item = CreateFileW(
      W(SystemPath(path)), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (item == INVALID_HANDLE_VALUE) return {static_cast<std::uint32_t>(GetLastError()), {}};
  BY_HANDLE_FILE_INFORMATION info;
  Read<ItemId> id;
  if (GetFileInformationByHandle(item, &info)) {
    id.value = {info.dwVolumeSerialNumber,
                static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  } else {
    id.error = GetLastError();
  }
  CloseHandle(item);
  return id;
}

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
  const std::optional<Text> found = PathFromCall([&](wchar_t* buffer, DWORD size) {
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

Text ProgramDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return Text();
    if (length < buffer.size()) {
      const Text file = FromW(buffer.data(), length);
      return file.substr(0, LastPos(file, u'\\') == 0 ? 0 : LastPos(file, u'\\') - 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

const Text& ProgramFile() {
  static const Text file = [] {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length =
          GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) return Text();
      if (length < buffer.size()) {
        // A name that the system shortened holds a "~"; without one the path is its long form
        // already but for case, which the program's own files are compared without. The lookup
        // costs a listing of every folder on the way at every start.
        const Text started = FromW(buffer.data(), length);
        return started.find(u'~') == Text::npos ? started : LongName(started).path;
      }
      buffer.resize(buffer.size() * 2);
    }
  }();
  return file;
}

std::optional<std::string> ReadWholeFile(TextView path) {
  HANDLE file = CreateFileW(W(SystemPath(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> content;
  LARGE_INTEGER size;
  // The file holds one pattern; anything beyond a few megabytes is not a settings file.
  if (GetFileSizeEx(file, &size) &&
      static_cast<std::uint64_t>(size.QuadPart) <= kLargestWholeFile) {
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (bytes.empty() ||
        (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
         read == bytes.size())) {
      content = std::move(bytes);
    }
  }
  CloseHandle(file);
  return content;
}

std::uint32_t ReplaceWholeFile(TextView path, const std::string& bytes, WriteCall write) {
  // A read-only file is kept as it is, as Windows keeps it; Wine would replace it regardless.
  const DWORD attributes = GetFileAttributesW(W(SystemPath(path)));
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    return ERROR_ACCESS_DENIED;
  }
  // A name of this process and this write, made new: a file of that name that is there already
  // (the user's, or one a failed write left) is never opened, and the next number is tried.
  Text temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = Text(path) + u"." + Decimal(GetCurrentProcessId()) + u"-" +
                Decimal(GetTickCount() + attempt) + u".tmp";
    file = CreateFileW(W(SystemPath(temporary)), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      return GetLastError();
    }
  }
  if (file == INVALID_HANDLE_VALUE) return ERROR_FILE_EXISTS;
  // A write the system calls done with bytes missing (a full disk, a quota) has no error code of
  // its own, and GetLastError still tells of the file's creation; a failed call may leave none
  // either. Neither may ever replace the file.
  const auto failure = [] {
    const DWORD code = GetLastError();
    return code != 0 ? code : static_cast<DWORD>(ERROR_WRITE_FAULT);
  };
  DWORD written = 0;
  std::uint32_t error = 0;
  if (!write(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
    error = failure();
  } else if (written != bytes.size()) {
    error = ERROR_WRITE_FAULT;
  } else if (!FlushFileBuffers(file)) {
    error = failure();
  }
  CloseHandle(file);
  if (error == 0 && !MoveFileExW(W(SystemPath(temporary)), W(SystemPath(path)),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) DeleteFileW(W(SystemPath(temporary)));
  return error;
}

bool DecodeAnsi(std::string_view bytes, Text& out) {
  out.clear();
  if (bytes.empty()) return true;
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return false;
  out.resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                             static_cast<int>(bytes.size()), reinterpret_cast<wchar_t*>(out.data()),
                             length) == length;
}

Text DecodeAnsiMarked(std::string_view bytes) {
  Text out;
  if (DecodeAnsi(bytes, out)) return out;
  // Character by character: each is the shortest run of bytes the code page decodes.
  CPINFO info{};
  const std::size_t longest =
      GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1 ? info.MaxCharSize : 1;
  out.clear();
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t taken = 0;
    for (std::size_t length = 1; length <= longest && at + length <= bytes.size(); ++length) {
      wchar_t units[2];
      const int decoded = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data() + at,
                                              static_cast<int>(length), units, 2);
      if (decoded > 0) {
        out += FromW(units, static_cast<std::size_t>(decoded));
        taken = length;
        break;
      }
    }
    if (taken == 0) {
      out.push_back(u'\uFFFD');
      taken = 1;
    }
    at += taken;
  }
  return out;
}

Text ErrorText(std::uint32_t code) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  Text text = message ? FromW(message, length) : Text();
  LocalFree(message);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  if (text.empty()) text = texts::kErrorCode + Decimal(code);
  return text;
}

std::uint32_t ItemFiles::Rename(TextView from, TextView to) {
  return RenameItem(from, to, ReadFacts(from).value.attributes);
}

}  // namespace stamp
