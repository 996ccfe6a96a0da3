// Ombrast's only window: one frame that takes dropped files and folders.
#pragma once

#include "core/layout.h"

namespace stamp {

enum OmbrastControl { kOmbrastFrame = 101 };

WindowLayout OmbrastLayout();

}  // namespace stamp
