// The programs' message loops: the main one and a modal form's.
#pragma once

#include <windows.h>

#include "win/ui_win.h"

namespace stamp {

// The message loop of a program; keyboard navigation (Tab, Enter, Esc) goes through
// IsDialogMessageW for the active form, and keys, when given, are the main form's own, whichever
// of its controls has the focus.
int RunMessageLoop(HWND mainForm = nullptr, HACCEL keys = nullptr);
// Shows form modally over owner until it closes (CloseModal) or a quit request arrives; either
// way the owner is enabled again and then the form destroyed before this returns, and a quit
// request is passed on to the outer loop. keys, when given, are the form's own, whichever of its
// controls has the focus.
void RunModal(Form& form, HWND owner, HACCEL keys = nullptr);
// Asks RunModal to end form; the form's handlers call it for Esc, the close button and Save.
void CloseModal(Form& form);

}  // namespace stamp
