// Ombrast's window: its frame takes the stamp out of every path dropped on it.
#pragma once

#include "window/drop_form_win.h"
#include "win/removal_platform_win.h"

namespace stamp {

// Nothing to command, no default button: the frame is all there is.
class OmbrastForm final : public PlatformDropForm<WinRemovalPlatform, RunRemovalDrop> {};

const DropFormDesign& OmbrastDesign();

}  // namespace stamp
