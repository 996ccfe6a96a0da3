// A file opened once for positional reads, others let in meanwhile.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "core/path.h"
#include "stamps/capture_time.h"

namespace stamp {

// A file opened once for positional reads, with every other opener let in to read, write or
// delete it meanwhile; closed when it goes.
class ReadOnlyFile final : public PositionalFile {
 public:
  explicit ReadOnlyFile(TextView path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  // 0 when open, else the system's error code.
  std::uint32_t error() const { return error_; }
  std::uint32_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into,
                       std::size_t& got) override;

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::uint32_t error_ = 0;
  std::uint64_t position_ = 0;  // the file pointer: where the last read ended
};

}  // namespace stamp
