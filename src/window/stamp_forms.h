// The stamp programs' two windows: Form1, the main window with its drop frame, and Form2, the
// settings window.
#pragma once

#include "core/layout.h"

namespace stamp {

enum Form1Control { kForm1Frame = 101, kForm1Settings = 102 };
// Save answers Enter as the default button, and Esc closes the window like its close button.
enum Form2Control { kForm2Label = 201, kForm2List = 202, kForm2Save = 1 /* IDOK */ };

WindowLayout Form1Layout(const char16_t* caption);
WindowLayout Form2Layout();

}  // namespace stamp
