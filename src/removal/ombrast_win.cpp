// Ombrast: takes the stamp out of names.
#include "../shared/program_win.h"
#include "../shared/texts.h"

namespace stamp {

const char16_t* const kProgramName = texts::kOmbrast;

}  // namespace stamp
