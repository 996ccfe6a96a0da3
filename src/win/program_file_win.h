// The running program's own file and the folder that holds it.
#pragma once

#include "core/path.h"

namespace stamp {

// The running program's own file as the system started it (its names may be short ones).
Text ProgramPath();
// The folder that holds the running program, without a final "\".
Text ProgramDirectory();
// The running program's own file, in its long form: as the system started it when none of its
// names may be a short one (no "~"; its case may then differ from the names'), else looked up,
// once.
const Text& ProgramFile();

}  // namespace stamp
