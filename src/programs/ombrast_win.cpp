// Ombrast: takes the stamp out of names.
#include "programs/program_win.h"
#include "core/texts.h"

namespace stamp {

const char16_t* const kProgramName = texts::kOmbrast;

}  // namespace stamp
