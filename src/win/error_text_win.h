// The system's reason for an error code, as the user reads it.
#pragma once

#include <cstdint>

#include "core/path.h"

namespace stamp {

// The system's reason for an error code, in the user's language.
Text ErrorText(std::uint32_t code);

}  // namespace stamp
