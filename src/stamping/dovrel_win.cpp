// Dovrel: the stamp is the item's own last-modification date-time.
#include "../shared/program_win.h"
#include "../shared/texts.h"
#include "platform_win.h"

namespace stamp {

const char16_t* const kProgramName = texts::kDovrel;

Read<ItemTime> StampTimeOf(TextView, const ItemFacts& facts) {
  const Read<DateTime> time = ModifiedTimeOf(facts);
  return {time.error, {time.value}};
}

}  // namespace stamp
