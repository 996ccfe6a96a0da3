// Taking a stamp out of a path: everything from the last "[" to the last "]" goes.
#pragma once

#include "core/path.h"

namespace stamp {

// A name carries a stamp when it holds a "[" and a "]" and its last "]" stands after its last
// "[". Any other name is reported, never renamed.
bool CarriesStamp(TextView name);

// The text before the last "[" of path followed by the text after its last "]".
Text StripPath(TextView path);
// The same into out, whose buffer is reused.
void StripPath(TextView path, Text& out);

}  // namespace stamp
