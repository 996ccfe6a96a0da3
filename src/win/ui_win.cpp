// Forms built from their twips tables at the DPI of the monitor they stand on, and laid out again
// when that DPI changes.
#include "win/ui_win.h"

#include <commctrl.h>

#include <algorithm>

#include "win/dpi_win.h"
#include "win/scoped_win.h"
#include "win/wide_win.h"

namespace stamp {
namespace {

struct ControlClass {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

ControlClass ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kFrame:
      // The frame takes dropped files: the style is the one the shell's DragAcceptFiles sets,
      // given here, so that the shell's DLL is loaded with the first drop, not at the start.
      return {L"BUTTON", BS_GROUPBOX, WS_EX_ACCEPTFILES};
    case ControlKind::kButton:
      return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case ControlKind::kLabel:
      return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::kList:
      return {L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case ControlKind::kProgress:
      return {PROGRESS_CLASSW, 0, 0};
  }
  return {L"STATIC", 0, 0};
}

}  // namespace

void RegisterFormClass(const wchar_t* className, WNDPROC procedure) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof(cls);
  if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &cls)) return;
  cls.cbSize = sizeof(cls);
  cls.lpfnWndProc = procedure;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hIcon = LoadIconW(cls.hInstance, MAKEINTRESOURCEW(1));
  // The title bar's size of the same icon, taken from its resource as the system would take it
  // when none is given, but without making it anew from the large one.
  cls.hIconSm = static_cast<HICON>(LoadImageW(cls.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = className;
  RegisterClassExW(&cls);
}

HWND CreateForm(Form& form, const wchar_t* className, DWORD style, HWND owner, void* state) {
  const Text caption(form.layout.caption);
  // A form of controls is made at the size its layout takes at the DPI it will most likely
  // stand at, in the font made for it there, so that building its controls does not size the
  // window again; at another DPI, ApplyLayout makes the font and the size anew.
  SIZE size{};
  if (!form.layout.controls.empty()) {
    form.dpi = SystemDpi();
    form.font = CreateMessageFont(form.dpi);
    const SIZE client = FittedClientSize(form);
    size = WindowSizeFor(style, 0, client.cx, client.cy, form.dpi);
  }
  HWND hwnd = CreateWindowExW(0, className, W(caption), style, CW_USEDEFAULT, CW_USEDEFAULT,
                              size.cx, size.cy, owner, nullptr, GetModuleHandleW(nullptr), state);
  if (!hwnd) DestroyForm(form);
  return hwnd;
}

LRESULT FormMessage(Form& form, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = form.hwnd;
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) FocusFirstControl(hwnd);
      return 0;
    case DM_GETDEFID:
      return form.defaultButtonId != 0 ? MAKELRESULT(form.defaultButtonId, DC_HASDEFID) : 0;
    case WM_DPICHANGED:
      OnDpiChanged(form, wParam, lParam);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      DestroyForm(form);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND AddControl(Form& form, const ControlLayout& control, bool visible) {
  ControlClass cls = ClassOf(control.kind);
  if (control.kind == ControlKind::kButton && control.id == form.defaultButtonId) {
    cls.style = (cls.style & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_DEFPUSHBUTTON;
  }
  if (control.id == kProgressCountId) cls.style = (cls.style & ~SS_LEFT) | SS_CENTER;
  // Made where it stands in the form's font, so that placing it moves nothing; a list is sized
  // when placed, so that it takes the bars it needs at its size.
  const PixelRect r =
      form.font && control.kind != ControlKind::kList ? FittedRect(form, control) : PixelRect{};
  return CreateWindowExW(cls.exStyle, cls.className, W(control.caption),
                         WS_CHILD | (visible ? WS_VISIBLE : 0) | cls.style, r.left, r.top, r.width,
                         r.height, form.hwnd,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                         GetModuleHandleW(nullptr), nullptr);
}

namespace {

// The pixels a caption's line takes in font: its width and the font's height.
SIZE CaptionSize(HFONT font, const Text& caption) {
  const WindowDc dc(nullptr);
  const SelectedObject selected(dc.get(), font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  SIZE size{};
  GetTextExtentPoint32W(dc.get(), W(caption), static_cast<int>(caption.size()), &size);
  return {size.cx, metrics.tmHeight};
}

}  // namespace

namespace {

int WidestItem(HWND list, HFONT font);

// A list grows right to its widest item and down to a row for each item, so that each shows
// whole in the form's font and no scroll bar is needed: its items are drawn a few pixels in from
// its client edge, which its sunken border surrounds.
PixelRect FittedList(const Form& form, PixelRect r, HWND list) {
  const LRESULT count = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
  if (count <= 0) return r;
  const int d = static_cast<int>(form.dpi);
  const int border = 2 * MulDiv(2, d, 96);
  const int widest = WidestItem(list, form.font) + MulDiv(6, d, 96);
  const auto row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  r.width = std::max(r.width, widest + border);
  r.height = std::max(r.height, static_cast<int>(count) * std::max(row, 1) + border);
  return r;
}

}  // namespace

PixelRect FittedRect(const Form& form, const ControlLayout& control) {
  PixelRect r = ToPixels(control, static_cast<int>(form.dpi));
  if (control.kind == ControlKind::kList && form.font && form.hwnd) {
    return FittedList(form, r, GetDlgItem(form.hwnd, control.id));
  }
  if (control.kind != ControlKind::kButton && control.kind != ControlKind::kLabel) return r;
  if (!form.font) return r;
  // A push button draws its focus rectangle, one pixel wide, two pixels inside its edge at
  // 96 DPI; its caption stands inside that rectangle. A label takes its line whole even before
  // its text is set (the progress count).
  const int margin =
      control.kind == ControlKind::kButton ? MulDiv(3, static_cast<int>(form.dpi), 96) : 0;
  const SIZE needed = CaptionSize(form.font, Text(control.caption));
  const int width = static_cast<int>(needed.cx) + 2 * margin;
  const int height = static_cast<int>(needed.cy) + 2 * margin;
  if (width > r.width) {
    if (control.kind == ControlKind::kButton) r.left = std::max(0, r.left + r.width - width);
    r.width = width;
  }
  r.height = std::max(r.height, height);
  return r;
}

void PlaceControl(const Form& form, const ControlLayout& control) {
  HWND child = GetDlgItem(form.hwnd, control.id);
  if (!child) return;
  // The font first: a list's rows take their height from it.
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(form.font), FALSE);
  const PixelRect r = FittedRect(form, control);
  if (control.kind == ControlKind::kList) {
    // Each bar a list shows takes the room that would make the other needless: both go, and the
    // list takes back at its new size the ones it needs (FitLists then sets how far it scrolls).
    SendMessageW(child, LB_SETHORIZONTALEXTENT, 0, 0);
    ShowScrollBar(child, SB_BOTH, FALSE);
  }
  // A control already in its place is not moved; each is drawn again in its font.
  RECT now{};
  GetWindowRect(child, &now);
  MapWindowPoints(nullptr, form.hwnd, reinterpret_cast<POINT*>(&now), 2);
  if (now.left != r.left || now.top != r.top || now.right - now.left != r.width ||
      now.bottom - now.top != r.height) {
    SetWindowPos(child, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(child, nullptr, TRUE);
}

SIZE FittedClientSize(const Form& form) {
  const int d = static_cast<int>(form.dpi);
  const int drawnWidth = TwipsToPixels(form.layout.clientWidth, d);
  const int drawnHeight = TwipsToPixels(form.layout.clientHeight, d);
  // The margins the layout leaves at the client's right and bottom edges: the least room
  // between any control and that edge. A control that grew keeps at least that much.
  int right = drawnWidth, bottom = drawnHeight;
  for (const ControlLayout& control : form.layout.controls) {
    const PixelRect drawn = ToPixels(control, d);
    right = std::min(right, std::max(0, drawnWidth - drawn.left - drawn.width));
    bottom = std::min(bottom, std::max(0, drawnHeight - drawn.top - drawn.height));
  }
  int width = drawnWidth, height = drawnHeight;
  for (const ControlLayout& control : form.layout.controls) {
    const PixelRect fitted = FittedRect(form, control);
    width = std::max(width, fitted.left + fitted.width + right);
    height = std::max(height, fitted.top + fitted.height + bottom);
  }
  return {width, height};
}

void BuildControls(Form& form) {
  for (const ControlLayout& control : form.layout.controls) AddControl(form, control, true);
  ApplyLayout(form, DpiOf(form.hwnd));
}

void ApplyLayout(Form& form, UINT dpi) {
  {
    // A new DPI gets its font; the previous one goes once every control holds the new one.
    const bool newFont = !form.font || dpi != form.dpi;
    const DeletedObject previous(newFont ? form.font : nullptr);
    if (newFont) form.font = CreateMessageFont(dpi);
    form.dpi = dpi;
    for (const ControlLayout& control : form.layout.controls) PlaceControl(form, control);
  }
  FitLists(form);
  const SIZE client = FittedClientSize(form);
  const SIZE size = WindowSizeFor(form.hwnd, client.cx, client.cy, dpi);
  RECT window{};
  GetWindowRect(form.hwnd, &window);
  if (window.right - window.left == size.cx && window.bottom - window.top == size.cy) return;
  SetWindowPos(form.hwnd, nullptr, 0, 0, size.cx, size.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

int WidestItem(HWND list, HFONT font) {
  const WindowDc dc(list);
  const SelectedObject selected(dc.get(), font);
  int widest = 0;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  std::wstring text;
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length <= 0) continue;
    text.assign(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(length), &size);
    widest = size.cx > widest ? size.cx : widest;
  }
  return widest;
}

}  // namespace

void FitLists(Form& form) {
  for (const ControlLayout& control : form.layout.controls) {
    if (control.kind != ControlKind::kList) continue;
    HWND list = GetDlgItem(form.hwnd, control.id);
    // The list draws each item a few pixels in from its edge; an item wider than the list
    // scrolls into view.
    const int extent = WidestItem(list, form.font) + MulDiv(6, static_cast<int>(form.dpi), 96);
    // A list that holds its widest item is given no extent, which would show a bar by the width
    // the list had before it grew.
    RECT client{};
    GetClientRect(list, &client);
    SendMessageW(list, LB_SETHORIZONTALEXTENT,
                 static_cast<WPARAM>(extent > client.right ? extent : 0), 0);
  }
}

void OnDpiChanged(Form& form, WPARAM wParam, LPARAM lParam) {
  const auto* suggested = reinterpret_cast<const RECT*>(lParam);
  SetWindowPos(form.hwnd, nullptr, suggested->left, suggested->top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyLayout(form, HIWORD(wParam));
}

void DestroyForm(Form& form) {
  if (form.font) DeleteObject(form.font);
  form.font = nullptr;
  form.hwnd = nullptr;
}

void FocusFirstControl(HWND form) {
  HWND focus = GetFocus();
  if (focus && IsChild(form, focus)) return;
  if (HWND first = GetNextDlgTabItem(form, nullptr, FALSE)) SetFocus(first);
}

}  // namespace stamp
