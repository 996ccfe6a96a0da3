// Dovrel: the stamp is the item's own last-modification date-time.
#include "time_win.h"

#include "../shared/texts.h"

namespace stamp {

const char16_t* const kProgramName = texts::kDovrel;

Read<DateTime> StampTimeOf(const FILETIME& lastWrite) { return LocalTimeOf(lastWrite); }

}  // namespace stamp
