// Form1, the stamp programs' main window, and Form2, their settings window.
#pragma once

#include "window/drop_form_win.h"
#include "win/stamp_platform_win.h"

namespace stamp {

// Form1's handler: its frame stamps every path dropped on it, and its Settings button opens
// Form2.
class Form1 final : public PlatformDropForm<WinStampPlatform, RunDrop> {
 public:
  void OnCommand(HWND hwnd, int id) override;
};

const DropFormDesign& Form1Design();

// Shows Form2 modally over owner. Save writes the settings file and ends the program.
void ShowForm2(HWND owner);

}  // namespace stamp
