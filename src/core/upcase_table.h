// The upcase table by which the core compares names without regard to case, as the file system
// does: generated (tools/make_upcase.py) as runs of characters that upcase alike.
#pragma once

#include <cstdint>

namespace stamp {

// From first to last, every stride-th character upcases by adding delta modulo 2^16.
struct UpcaseRun {
  std::uint16_t first, last, delta;
  std::uint8_t stride;
};

// Sorted and apart; a character of no run stays as it is.
extern const UpcaseRun kUpcaseRuns[];
// For each block of 256 characters (by the character's upper byte), the runs that reach into
// it: from the first index to the end one.
extern const std::uint8_t kUpcasePages[256][2];

}  // namespace stamp
