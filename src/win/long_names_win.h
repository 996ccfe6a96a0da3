// The long form of a path, its last name spelled as the item bears it.
#pragma once

#include <cstdint>

#include "core/path.h"

namespace stamp {

struct LongForm {
  std::uint32_t error = 0;  // the system's reason when the path must not be used
  Text path;
};
// The long form of a path, with "/", ".", ".." and doubled "\" resolved as the system resolves
// them and its last name spelled as the item bears it; the path so resolved when the system has
// no long form for it, unless a name in it may be a short one ("~"): that path is refused with
// the system's reason.
LongForm LongName(TextView path);
// The same as the routes ask for it (LongNames): the path, and the reason in error.
Text LongName(TextView path, std::uint32_t& error);

}  // namespace stamp
