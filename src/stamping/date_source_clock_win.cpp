// Kestrin: the stamp is the date-time at which the path is handled, read anew for each path.
#include "time_win.h"

#include "../shared/texts.h"

namespace stamp {

const char16_t* const kProgramName = texts::kKestrin;

Read<DateTime> StampTimeOf(const FILETIME&) { return {0, Now()}; }

}  // namespace stamp
