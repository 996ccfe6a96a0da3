// A small file read whole, and replaced whole through a temporary file of its own.
#include "win/whole_file_win.h"

#include "core/decimal.h"
#include "win/path_forms_win.h"
#include "win/wide_win.h"

namespace stamp {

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

}  // namespace stamp
