// The running program's name: the window caption and the title of its messages. The build
// defines it from the program's stamp_program call (cmake/windows.cmake), so that every layer
// below the programs can name it without them.
#pragma once

namespace stamp {

extern const char16_t* const kProgramName;

}  // namespace stamp
