// The upcase table by which the core compares names without regard to case, as the file system
// does: generated (tools/make_upcase.py), two levels over the 16-bit characters.
#pragma once

#include <cstdint>

namespace stamp {

constexpr unsigned kUpcaseBlockBits = 5;
// The block of differences for each run of 32 characters, by the character's upper bits.
extern const std::uint8_t kUpcaseBlock[0x10000 >> kUpcaseBlockBits];
// The distinct blocks: the difference, added modulo 2^16, takes a character to its upcased form.
extern const std::uint16_t kUpcaseDelta[][1u << kUpcaseBlockBits];

}  // namespace stamp
