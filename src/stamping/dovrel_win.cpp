// Dovrel: the stamp is the item's own last-modification date-time.
#include "../shared/program_win.h"
#include "../shared/texts.h"
#include "platform_win.h"
#include "time_win.h"

namespace stamp {

const char16_t* const kProgramName = texts::kDovrel;

Read<DateTime> StampTimeOf(std::uint64_t lastWrite) {
  const FILETIME time{static_cast<DWORD>(lastWrite), static_cast<DWORD>(lastWrite >> 32)};
  return LocalTimeOf(time);
}

}  // namespace stamp
