// The running program's own file and the folder that holds it.
#pragma once

#include "core/path.h"

namespace stamp {

// The folder that holds the running program, without a final "\".
Text ProgramDirectory();
// The running program's own file, in its long form: as the system started it when none of its
// names may be a short one (no "~"; its case may then differ from the names'), else looked up,
// once.
const Text& ProgramFile();

}  // namespace stamp
