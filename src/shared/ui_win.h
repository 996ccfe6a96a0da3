// Window services shared by the three programs: windows built from their layout tables at the
// window's DPI, the drop frame, message boxes and the message loops.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "layout.h"
#include "path.h"

namespace stamp {

UINT DpiOf(HWND window);

// A form: a fixed-size top-level window whose client area and controls come from its layout.
struct Form {
  HWND hwnd = nullptr;
  WindowLayout layout{};
  UINT dpi = 96;
  HFONT font = nullptr;
  HFONT listFont = nullptr;  // the UI font, made smaller where a list's widest item needs it
};

constexpr DWORD kFixedWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;

// Creates the window of class className (registered by the caller) with the form as its
// creation parameter; the window procedure calls BuildControls from WM_CREATE.
HWND CreateForm(Form& form, const wchar_t* className, DWORD style, HWND owner);
void BuildControls(Form& form);
// Sizes the window and places every control for dpi, with the system's UI font at that DPI.
void ApplyLayout(Form& form, UINT dpi);
// Gives each list the UI font, or as much smaller a size of it as its widest item needs to be
// shown whole: the layout's widths are fixed and no text may be cut off.
void FitLists(Form& form);
// WM_DPICHANGED: the new DPI and the system's suggested rectangle.
void OnDpiChanged(Form& form, WPARAM wParam, LPARAM lParam);
void DestroyForm(Form& form);

// Makes the group box with this id the only drop target of its window. A group box is
// transparent to hit tests, so the shell would give its drops to the window behind it; the
// frame answers them itself and hands WM_DROPFILES to its parent.
void MakeDropFrame(HWND frame);
std::vector<Text> DroppedPaths(HDROP drop);

void ShowMessage(HWND owner, TextView text, TextView title, UINT icon);

// The message loop of a program or of a modal form; keyboard navigation (Tab, Enter, Esc) goes
// through IsDialogMessageW for the active form.
int RunMessageLoop();
// Shows form modally over owner and returns when it is gone; a quit request that arrives
// meanwhile is passed on to the outer loop.
void RunModal(HWND form, HWND owner);

// On activation, focus goes to the form's first control that takes Tab, unless one of its
// controls already has it.
void FocusFirstControl(HWND form);

// Shows the wait cursor while a long batch runs.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace stamp
