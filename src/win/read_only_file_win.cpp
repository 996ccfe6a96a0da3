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

// One ReadFile from where the last read ended, the file pointer moved first only when the reader
// asks for another offset (more calls only for a read beyond 1 GiB); reads past the end give
// what there is. No OVERLAPPED: a read that carries its offset in one may be owed to a
// completion port, which Wine asks its server about on every read, a round trip a photo.
std::uint32_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into,
                                   std::size_t& got) {
  got = 0;
  if (handle_ == INVALID_HANDLE_VALUE) return error_;
  if (offset != position_) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) return GetLastError();
    position_ = offset;
  }
  while (got < into.size()) {
    const std::size_t left = into.size() - got;
    const DWORD ask = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD read = 0;
    const BOOL done = ReadFile(handle_, into.data() + got, ask, &read, nullptr);
    got += read;
    position_ += read;
    if (!done) return GetLastError();
    // A file gives fewer bytes than asked only at its end: no second call to learn it.
    if (read < ask) break;
  }
  return 0;
}

}  // namespace stamp
