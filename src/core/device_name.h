// Names that Windows takes for a device rather than an item in a folder.
#pragma once

#include "core/path.h"

namespace stamp {

// "CON", "aux.txt", "com1.log", "LPT¹", "conout$": a name (one component, no "\") that the system
// opens as a device, whatever its extension and case. Such an item can only be reached through
// the extended form of its path, and no rename should ever give the name.
bool IsDeviceName(TextView name);

}  // namespace stamp
