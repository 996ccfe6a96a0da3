// Kestrin: the stamp is the date-time at which the path is handled, read anew for each path.
#include "../shared/program_win.h"
#include "../shared/texts.h"
#include "platform_win.h"
#include "time_win.h"

namespace stamp {

const char16_t* const kProgramName = texts::kKestrin;

Read<ItemTime> StampTimeOf(TextView, const ItemFacts&) { return {0, {Now()}}; }

}  // namespace stamp
