// Kestrin: the stamp is the date-time at which the path is handled, read anew for each path.
#include "programs/program_win.h"
#include "win/date_source_win.h"
#include "win/time_win.h"

namespace stamp {

const SidecarPairing kSidecarPairing = nullptr;

Read<ItemTime> StampTimeOf(TextView, const ItemFacts&, BatchDates&) { return {0, {Now()}}; }

}  // namespace stamp
