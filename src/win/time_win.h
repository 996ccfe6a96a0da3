// Date-times from the system for the stamp programs' date sources: a file time in local time,
// and the clock.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/read.h"
#include "stamps/stamp.h"

namespace stamp {

// A file time in the local time that was in force on that date, daylight saving included, to
// the whole second (the fraction is dropped).
Read<DateTime> LocalTimeOf(const FILETIME& time);

// The clock, in local time.
DateTime Now();

// A file time as the portable facts carry it (ItemFacts): its 100 ns ticks since 1601, and back.
// The one conversion between the two.
inline std::uint64_t TicksOf(const FILETIME& time) {
  return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}
inline FILETIME FileTimeOf(std::uint64_t ticks) {
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace stamp
