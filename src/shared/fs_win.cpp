// Win32 file operations for the routes: wide-character calls only, no buffer of fixed size.
#include "fs_win.h"

#include "decimal.h"
#include "texts.h"
#include "wide_win.h"

namespace stamp {

namespace {

Text ExtendedForm(TextView path) {
  if (path.size() > 2 && path[1] == u':' && path[2] == u'\\') return u"\\\\?\\" + Text(path);
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + Text(path.substr(2));
  return Text(path);
}

// A full path whose every name is an item's own: no "." or ".." step and no "/" for the system
// to resolve, so that the extended form names the same item.
bool IsPlainFullPath(TextView path) {
  const bool full =
      (path.size() > 2 && path[1] == u':' && path[2] == u'\\') ||
      (path.starts_with(u"\\\\") && !path.starts_with(u"\\\\?\\") && !path.starts_with(u"\\\\.\\"));
  if (!full || path.find(u'/') != TextView::npos) return false;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find(u'\\', start);
    const TextView name = path.substr(start, end == TextView::npos ? TextView::npos : end - start);
    if (name == u"." || name == u"..") return false;
    if (end == TextView::npos) return true;
    start = end + 1;
  }
}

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

// "CON", "aux.txt", "com1.log": a last name that the system takes for a device, whatever its
// extension.
bool HoldsDeviceName(TextView path) {
  TextView name = path.substr(LastPos(path, u'\\'));
  name = name.substr(0, name.find(u'.'));
  while (!name.empty() && (name.back() == u' ' || name.back() == u':')) name.remove_suffix(1);
  Text upper(name);
  for (char16_t& c : upper) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
  if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL") return true;
  return upper.size() == 4 && (upper.starts_with(u"COM") || upper.starts_with(u"LPT")) &&
         upper[3] >= u'1' && upper[3] <= u'9';
}

}  // namespace

Text SystemPath(TextView path) {
  constexpr std::size_t kOldLimit = 248;  // CreateDirectory's limit, below MAX_PATH
  if (path.starts_with(u"\\\\?\\") || path.starts_with(u"\\\\.\\")) return Text(path);
  if (path.size() >= kOldLimit) return ExtendedForm(path);
  if (IsPlainFullPath(path) && HoldsNameTheSystemTrims(path)) return ExtendedForm(path);
  return Text(path);
}

FileFacts ReadFacts(TextView path) {
  FileFacts facts;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(W(SystemPath(path)), GetFileExInfoStandard, &data)) {
    facts.error = GetLastError();
    return facts;
  }
  facts.attributes = data.dwFileAttributes;
  facts.lastWrite = data.ftLastWriteTime;
  return facts;
}

Text LongName(TextView path) {
  // Asked in the ordinary form about a device name, the system answers with the device ("aux.txt"
  // becomes "aux"); the extended form keeps the item's own name.
  const Text query =
      IsPlainFullPath(path) && HoldsDeviceName(path) ? ExtendedForm(path) : SystemPath(path);
  const bool extended = query.size() != path.size();
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD needed =
        GetLongPathNameW(W(query), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (needed == 0) return Text(path);
    if (needed < buffer.size()) {
      Text result = FromW(buffer.data(), needed);
      if (extended && result.starts_with(u"\\\\?\\UNC\\")) return u"\\\\" + result.substr(8);
      if (extended && result.starts_with(u"\\\\?\\")) return result.substr(4);
      return result;
    }
    buffer.assign(needed, L'\0');
  }
}

std::uint32_t RenameItem(TextView from, TextView to) {
  // A name beyond 255 characters fits no file system, and a path beyond 32,767 cannot be given
  // to the system at all (Wine cuts it short and renames the item to what is left): both are
  // refused here with the reason that says so.
  constexpr std::size_t kLongestName = 255, kLongestPath = 32767;
  const Text target = SystemPath(to);
  if (NameOf(to).size() > kLongestName || target.size() > kLongestPath) {
    return ERROR_FILENAME_EXCED_RANGE;
  }
  if (MoveFileExW(W(SystemPath(from)), W(target), 0)) return 0;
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

std::optional<std::string> ReadWholeFile(TextView path) {
  HANDLE file = CreateFileW(W(SystemPath(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> content;
  LARGE_INTEGER size;
  // The file holds one pattern; anything beyond a few megabytes is not a settings file.
  constexpr LONGLONG kLargest = 16 << 20;
  if (GetFileSizeEx(file, &size) && size.QuadPart <= kLargest) {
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

std::uint32_t ReplaceWholeFile(TextView path, const std::string& bytes) {
  // A read-only file is kept as it is, as Windows keeps it; Wine would replace it regardless.
  const DWORD attributes = GetFileAttributesW(W(SystemPath(path)));
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    return ERROR_ACCESS_DENIED;
  }
  const Text temporary = Text(path) + u".new";
  HANDLE file = CreateFileW(W(SystemPath(temporary)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size() && FlushFileBuffers(file);
  std::uint32_t error = ok ? 0 : GetLastError();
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

}  // namespace stamp
