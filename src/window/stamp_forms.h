// The stamp programs' two windows: Form1, the main window with its drop frame, and Form2, the
// settings window.
#pragma once

#include "core/layout.h"
#include "core/path.h"

namespace stamp {

enum Form1Control { kForm1Frame = 101, kForm1Settings = 102 };
// Save answers Enter as the default button, and Esc closes the window like its close button.
enum Form2Control {
  kForm2Label = 201,
  kForm2List = 202,
  kForm2Example = 203,
  kForm2Save = 1 /* IDOK */
};

WindowLayout Form1Layout(const char16_t* caption);
// Form2's example line is laid out for the widest of the patterns' examples, which is its
// caption in the table; the window shows it only for the pattern selected.
WindowLayout Form2Layout();

// What a pattern gives a file on 14 March 2003 at 16:42:08, e.g.
// 「例: report[2003／03／14_16：42：08].txt」.
Text ExampleLine(TextView pattern);

}  // namespace stamp
