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

// Registers a form's window class once, with the programs' icon.
void RegisterFormClass(const wchar_t* className, WNDPROC procedure);
// Creates the window of class className with state (which holds form) as its creation
// parameter; the window procedure calls BuildControls from WM_CREATE.
HWND CreateForm(Form& form, const wchar_t* className, DWORD style, HWND owner, void* state);

// A form's state reaches its window procedure through lpCreateParams and then GWLP_USERDATA;
// nullptr before WM_NCCREATE and after WM_NCDESTROY.
template <typename State>
State* FormState(HWND hwnd, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* state = static_cast<State*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    state->form.hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  return reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}
// What every form does alike: focus on activation, a new layout on a DPI change, and letting
// go of its state when the window is gone. True when the message was one of these.
bool OnFormMessage(Form& form, UINT message, WPARAM wParam, LPARAM lParam);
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
// The paths of one drop, read in place from the shell's block in one pass (DragQueryFileW
// walks the block from its start for every index, which makes a large drop quadratic). The
// views stay valid while this lives; it ends the drop with DragFinish.
class DroppedPaths {
 public:
  explicit DroppedPaths(HDROP drop);
  ~DroppedPaths();
  DroppedPaths(const DroppedPaths&) = delete;
  DroppedPaths& operator=(const DroppedPaths&) = delete;
  const std::vector<TextView>& paths() const { return views_; }

 private:
  HDROP drop_;
  const void* block_ = nullptr;
  std::vector<Text> converted_;  // the paths of an ANSI block, in UTF-16
  std::vector<TextView> views_;
};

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
