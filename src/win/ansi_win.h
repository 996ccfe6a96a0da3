// Bytes in the system's code page decoded, as the system lists a name.
#pragma once

#include <string_view>

#include "core/path.h"

namespace stamp {

bool DecodeAnsi(std::string_view bytes, Text& out);
// bytes in the system's code page with U+FFFD in place of each byte that starts no character
// of it, as the system lists a name it cannot decode: such a name is then known for one.
Text DecodeAnsiMarked(std::string_view bytes);

}  // namespace stamp
