// A small file read whole, and replaced whole through a temporary file of its own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/path.h"

namespace stamp {

// The whole file, when it is at most kLargestWholeFile bytes.
inline constexpr std::uint64_t kLargestWholeFile = 16 << 20;
std::optional<std::string> ReadWholeFile(TextView path);
// Writes beside the target first, under a temporary name made new for the write (never a file
// that was there, which may be the user's), and then replaces the target with it, so that a
// failed write never leaves a half-written file behind. 0 or the error code. write is the system's
// WriteFile; a test gives one that fails as a full disk does.
using WriteCall = decltype(&WriteFile);
std::uint32_t ReplaceWholeFile(TextView path, const std::string& bytes,
                               WriteCall write = WriteFile);

}  // namespace stamp
