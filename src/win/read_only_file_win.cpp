// A file opened once for positional reads, others let in meanwhile.
#include "win/read_only_file_win.h"

#include "win/path_forms_win.h"
#include "win/thread_values_win.h"

namespace stamp {

namespace {

// The thread's buffer for the path's system form: a batch's files cost no allocation.
PerThread<Text> openPaths;

}  // namespace

ReadOnlyFile::ReadOnlyFile(TextView path) {
  handle_ = CreateFileW(SystemPathIn(path, openPaths.Get()), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) error_ = GetLastError();
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

// One ReadFile at the offset, which the OVERLAPPED carries (more only for a read beyond 1 GiB);
// reads past the end give what there is.
std::uint32_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into,
                                   std::size_t& got) {
  got = 0;
  if (handle_ == INVALID_HANDLE_VALUE) return error_;
  while (got < into.size()) {
    OVERLAPPED at{};
    const std::uint64_t from = offset + got;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    const std::size_t left = into.size() - got;
    const DWORD ask = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD read = 0;
    if (!ReadFile(handle_, into.data() + got, ask, &read, &at)) {
      const DWORD error = GetLastError();
      return error == ERROR_HANDLE_EOF ? 0 : error;
    }
    got += read;
    // A file gives fewer bytes than asked only at its end: no second call to learn it.
    if (read < ask) break;
  }
  return 0;
}

}  // namespace stamp
