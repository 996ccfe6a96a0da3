// The main window's result line: a label inside the drop frame, read by screen readers as any
// label, through which drops pass to the frame.
#pragma once

#include <windows.h>

#include "core/layout.h"
#include "core/path.h"
#include "win/ui_win.h"

namespace stamp {

// Creates the line, empty, above the frame.
void AddResultLine(Form& form, const ControlLayout& frame);
// Gives it its place and font at the form's DPI.
void PlaceResultLine(const Form& form, const ControlLayout& frame);
// Shows line, or nothing for an empty one.
void SetResultLine(const Form& form, TextView line);

}  // namespace stamp
