// Date-times from the system for the stamp programs' date sources: a file time in local time,
// and the clock.
#pragma once

#include <windows.h>

#include "core/read.h"
#include "stamps/stamp.h"

namespace stamp {

// A file time in the local time that was in force on that date, daylight saving included, to
// the whole second (the fraction is dropped).
Read<DateTime> LocalTimeOf(const FILETIME& time);

DateTime Now();

}  // namespace stamp
