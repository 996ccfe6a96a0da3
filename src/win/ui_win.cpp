// Forms are built from their twips tables at the DPI of the monitor they stand on, and laid
// out again when that DPI changes; the DPI calls of newer systems are looked up at run time so
// that the programs still start where they are missing.
#include "win/ui_win.h"

#include <commctrl.h>

#include <algorithm>

#include "win/res/manifest_ids.h"
#include "win/scoped_win.h"
#include "win/wide_win.h"

namespace stamp {
namespace {

template <typename F>
F UserFunction(const char* name) {
  return SystemFunction<F>(L"user32.dll", name);
}

UINT SystemDpi() {
  const WindowDc screen(nullptr);
  const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

HFONT CreateMessageFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto forDpi = UserFunction<ForDpi>("SystemParametersInfoForDpi");
  if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  metrics.lfMessageFont.lfHeight =
      MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

SIZE WindowSizeFor(HWND window, int clientWidth, int clientHeight, UINT dpi) {
  RECT rect{0, 0, clientWidth, clientHeight};
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  using ForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto forDpi = UserFunction<ForDpi>("AdjustWindowRectExForDpi");
  if (!(forDpi && forDpi(&rect, style, FALSE, exStyle, dpi))) {
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  }
  return {rect.right - rect.left, rect.bottom - rect.top};
}

namespace {

struct ControlClass {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

ControlClass ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kFrame:
      return {L"BUTTON", BS_GROUPBOX, 0};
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

UINT DpiOf(HWND window) {
  using ForWindow = UINT(WINAPI*)(HWND);
  static const auto forWindow = UserFunction<ForWindow>("GetDpiForWindow");
  const UINT dpi = forWindow ? forWindow(window) : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

void RegisterFormClass(const wchar_t* className, WNDPROC procedure) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof(cls);
  if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &cls)) return;
  cls.cbSize = sizeof(cls);
  cls.lpfnWndProc = procedure;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hIcon = LoadIconW(cls.hInstance, MAKEINTRESOURCEW(1));
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = className;
  RegisterClassExW(&cls);
}

HWND CreateForm(Form& form, const wchar_t* className, DWORD style, HWND owner, void* state) {
  const Text caption(form.layout.caption);
  return CreateWindowExW(0, className, W(caption), style, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, owner,
                         nullptr, GetModuleHandleW(nullptr), state);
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
  return CreateWindowExW(cls.exStyle, cls.className, W(control.caption),
                         WS_CHILD | (visible ? WS_VISIBLE : 0) | cls.style, 0, 0, 0, 0, form.hwnd,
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
  SetWindowPos(child, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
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
    // The previous font goes once every control holds the new one.
    const DeletedObject previous(form.font);
    form.font = CreateMessageFont(dpi);
    form.dpi = dpi;
    for (const ControlLayout& control : form.layout.controls) PlaceControl(form, control);
  }
  FitLists(form);
  const SIZE client = FittedClientSize(form);
  const SIZE size = WindowSizeFor(form.hwnd, client.cx, client.cy, dpi);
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

CommonControls::CommonControls() {
  static const HANDLE context = [] {
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = GetModuleHandleW(nullptr);
    request.lpResourceName = MAKEINTRESOURCEW(kControlsManifest);
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return INVALID_HANDLE_VALUE;
    request.lpSource = self;
    if (!FindResourceW(request.hModule, request.lpResourceName, RT_MANIFEST)) {
      return INVALID_HANDLE_VALUE;
    }
    return CreateActCtxW(&request);
  }();
  if (context != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(context, &cookie_) != 0;
}

CommonControls::~CommonControls() {
  if (active_) DeactivateActCtx(0, cookie_);
}

void ShowMessage(HWND owner, TextView text, TextView title, UINT icon) {
  const Text body(text);
  const Text caption(title);
  const CommonControls controls;
  MessageBoxW(owner, W(body), W(caption), MB_OK | icon);
}

namespace {

// A key of the table held down: its repeats (bit 30 of lParam) are dropped, so that a held
// Ctrl+Z or Ctrl+V acts once. With no control focused (the focused button was disabled while a
// batch runs) the keys come to the window as system keys.
bool RepeatsKey(HACCEL keys, const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  if ((msg.lParam & (LPARAM{1} << 30)) == 0) return false;
  ACCEL table[16];
  const int count = CopyAcceleratorTableW(keys, table, 16);
  const bool control = GetKeyState(VK_CONTROL) < 0;
  for (int i = 0; i < count; ++i) {
    if ((table[i].fVirt & FVIRTKEY) && table[i].key == msg.wParam &&
        ((table[i].fVirt & FCONTROL) != 0) == control) {
      return true;
    }
  }
  return false;
}

}  // namespace

int RunMessageLoop(HWND mainForm, HACCEL keys) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    HWND form = GetAncestor(msg.hwnd, GA_ROOT);
    if (keys && form && form == mainForm && RepeatsKey(keys, msg)) continue;
    if (keys && form && form == mainForm && TranslateAcceleratorW(mainForm, keys, &msg)) continue;
    if (form && IsDialogMessageW(form, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

void RunModal(Form& form, HWND owner, HACCEL keys) {
  HWND hwnd = form.hwnd;
  EnableWindow(owner, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  MSG msg{};
  BOOL got = 1;
  while (!form.endModal && IsWindow(hwnd)) {
    got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) break;
    if (keys && GetAncestor(msg.hwnd, GA_ROOT) == hwnd && TranslateAcceleratorW(hwnd, keys, &msg)) {
      continue;
    }
    if (IsDialogMessageW(hwnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner is enabled while the form still exists, so that the system hands the activation
  // back to it rather than to another program's window; the form's state, which the caller
  // holds, is never left to a window that outlives this call.
  EnableWindow(owner, TRUE);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
}

void CloseModal(Form& form) {
  form.endModal = true;
  // Wakes the loop when the request came with a message sent from outside it.
  PostMessageW(form.hwnd, WM_NULL, 0, 0);
}

void FocusFirstControl(HWND form) {
  HWND focus = GetFocus();
  if (focus && IsChild(form, focus)) return;
  if (HWND first = GetNextDlgTabItem(form, nullptr, FALSE)) SetFocus(first);
}

}  // namespace stamp
