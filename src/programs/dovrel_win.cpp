// Dovrel: the stamp is the item's own last-modification date-time.
#include "programs/program_win.h"
#include "win/date_source_win.h"

namespace stamp {

const SidecarPairing kSidecarPairing = nullptr;

Read<ItemTime> StampTimeOf(TextView, const ItemFacts& facts, BatchDates&) {
  const Read<DateTime> time = ModifiedTimeOf(facts);
  return {time.error, {time.value}};
}

}  // namespace stamp
