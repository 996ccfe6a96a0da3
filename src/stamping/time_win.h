// The two date sources of the stamp programs, over the system's clock and file times.
#pragma once

#include <windows.h>

#include "route.h"

namespace stamp {

// A file time in the local time that was in force on that date, daylight saving included, to
// the whole second (the fraction is dropped).
Read<DateTime> LocalTimeOf(const FILETIME& time);

DateTime Now();

// The build's date source: Dovrel reads the item's last-modification time (which facts holds,
// read with the item's attributes), Kestrin the clock.
Read<DateTime> StampTimeOf(const FILETIME& lastWrite);

// The build's name: the window caption and the title of its messages.
extern const char16_t* const kProgramName;

}  // namespace stamp
