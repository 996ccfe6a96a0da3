// Form1, the stamp programs' main window, and Form2, their settings window.
#pragma once

#include "platform_win.h"

namespace stamp {

// Shows Form1; its frame stamps every path dropped on it through platform.
HWND ShowForm1(WinStampPlatform& platform, int show);
// Shows Form2 modally over owner. Save writes the settings file and ends the program.
void ShowForm2(HWND owner);

}  // namespace stamp
