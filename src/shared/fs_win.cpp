// Win32 file operations for the routes: wide-character calls only, no buffer of fixed size.
#include "fs_win.h"

#include "texts.h"
#include "utf.h"
#include "wide_win.h"

namespace stamp {

Text SystemPath(TextView path) {
  constexpr std::size_t kOldLimit = 248;  // CreateDirectory's limit, below MAX_PATH
  if (path.size() < kOldLimit || path.starts_with(u"\\\\?\\") || path.starts_with(u"\\\\.\\")) {
    return Text(path);
  }
  if (path.size() > 2 && path[1] == u':' && path[2] == u'\\') return u"\\\\?\\" + Text(path);
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + Text(path.substr(2));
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
  const Text query = SystemPath(path);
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
  if (MoveFileExW(W(SystemPath(from)), W(SystemPath(to)), 0)) return 0;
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
