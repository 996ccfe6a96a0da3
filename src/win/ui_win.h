// Forms: windows built from their layout tables at the window's DPI, whose controls grow to hold
// their captions in the system's message font.
#pragma once

#include <windows.h>

#include <vector>

#include "core/layout.h"
#include "core/path.h"
// The boxes, which the platforms' headers take from here.
#include "win/message_box_win.h"

namespace stamp {

// A form: a fixed-size top-level window whose client area and controls come from its layout.
struct Form {
  HWND hwnd = nullptr;
  WindowLayout layout{};
  UINT dpi = 96;
  HFONT font = nullptr;     // the system's message font at dpi, for every control
  int defaultButtonId = 0;  // the button Enter presses; 0 when the form has none
  bool endModal = false;    // a modal form asked to close; RunModal destroys it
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
// What every form does alike, and the system's default for every other message: focus on
// activation, the default button for Enter, a new layout on a DPI change, and letting go of its
// state when the window is gone.
LRESULT FormMessage(Form& form, UINT message, WPARAM wParam, LPARAM lParam);
// Creates the layout's controls, the default button drawn as such.
void BuildControls(Form& form);
// Creates one control of form, shown or hidden, where it stands in the form's font once the form
// has one (a list gets its size when placed); PlaceControl then gives it that font, and its
// place where it is not there yet.
HWND AddControl(Form& form, const ControlLayout& control, bool visible);
// The control's rectangle at the form's DPI: the layout's, grown where its caption's line in the
// form's font would not stand whole inside it (a button's inside its focus rectangle), since
// no caption is drawn smaller than the system's font. A button keeps its right and top edges and
// grows left and down; a label keeps its left and top; a list grows right and down to show each of
// its items whole, without a scroll bar.
PixelRect FittedRect(const Form& form, const ControlLayout& control);
// The layout's client area, grown where a control grew so far that it would stand closer to the
// right or bottom edge than the layout's controls do.
SIZE FittedClientSize(const Form& form);
// Places control of form at the form's DPI, with the form's font; one already in its place is
// not moved.
void PlaceControl(const Form& form, const ControlLayout& control);
// Sizes the window and places every control for dpi, with the system's message font at that DPI.
void ApplyLayout(Form& form, UINT dpi);
// Lets each list scroll sideways to its widest item, which it shows in the form's font (none is
// needed where the list grew to hold it).
void FitLists(Form& form);
// WM_DPICHANGED: the new DPI and the system's suggested rectangle.
void OnDpiChanged(Form& form, WPARAM wParam, LPARAM lParam);
void DestroyForm(Form& form);

// On activation, focus goes to the form's first control that takes Tab, unless one of its
// controls already has it.
void FocusFirstControl(HWND form);

}  // namespace stamp
