// The running program's name: the window caption and the title of its messages. The program's
// own source file defines it, so that every layer below the programs can name it without them.
#pragma once

namespace stamp {

extern const char16_t* const kProgramName;

}  // namespace stamp
