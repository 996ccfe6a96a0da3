// Conversions between path text and the bytes of a file, done once at the boundary.
#pragma once

#include <string>
#include <string_view>

#include "core/path.h"

namespace stamp {

std::string ToUtf8(TextView text);

// Strict decoders: they refuse malformed sequences, overlong forms, unpaired surrogates and
// code points beyond U+10FFFF, so that a file in another encoding is never misread.
bool FromUtf8(std::string_view bytes, Text& out);
bool FromUtf16(std::string_view bytes, bool bigEndian, Text& out);

}  // namespace stamp
