// The paths on a program's command line, split the way Windows itself splits arguments.
#pragma once

#include <vector>

#include "core/path.h"

namespace stamp {

// The arguments after the program's own name, by the rules of CommandLineToArgvW: spaces and
// tabs separate outside double quotes, quotes group, and backslashes escape only a quote.
// A command line that holds no argument gives an empty list.
std::vector<Text> SplitArguments(TextView commandLine);

}  // namespace stamp
