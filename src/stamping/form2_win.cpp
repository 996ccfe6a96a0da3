// Form2: the four offered patterns and Save, which writes the settings file whole and ends the
// program. It is loaded anew each time it opens, with no item selected.
#include "../shared/texts.h"
#include "../shared/ui_win.h"
#include "../shared/wide_win.h"
#include "forms.h"
#include "settings.h"
#include "time_win.h"
#include "windows_win.h"

namespace stamp {
namespace {

constexpr wchar_t kForm2Class[] = L"Form2";

struct Form2 {
  Form form;
};

LRESULT OnCreate(Form2& self) {
  BuildControls(self.form);
  HWND list = GetDlgItem(self.form.hwnd, kForm2List);
  for (TextView pattern : kOfferedPatterns) {
    const Text item(pattern);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(item)));
  }
  FitLists(self.form);
  // Enter anywhere in the window means Save.
  SendMessageW(GetDlgItem(self.form.hwnd, kForm2Save), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  return 0;
}

void Close(Form2& self) {
  EnableWindow(GetWindow(self.form.hwnd, GW_OWNER), TRUE);
  DestroyWindow(self.form.hwnd);
}

Text SelectedPattern(HWND list) {
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return Text(kUnselectedPattern);
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return Text(kUnselectedPattern);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  return FromW(text.data(), static_cast<std::size_t>(length));
}

void OnSave(Form2& self) {
  const Text pattern = SelectedPattern(GetDlgItem(self.form.hwnd, kForm2List));
  if (const std::uint32_t error = ReplaceWholeFile(SettingsPath(), EncodeSettings(pattern))) {
    ShowMessage(self.form.hwnd,
                Text(texts::kSaveFailed) + u"\r\n" + SettingsPath() + u"\r\n" + ErrorText(error),
                kProgramName, MB_ICONERROR);
    return;
  }
  Close(self);
  PostQuitMessage(0);
}

LRESULT CALLBACK Form2Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Form2*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->form.hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Form2*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(*self);
    case WM_COMMAND:
      if (LOWORD(wParam) == kForm2Save) OnSave(*self);
      if (LOWORD(wParam) == IDCANCEL) Close(*self);
      return 0;
    case DM_GETDEFID:
      return MAKELRESULT(kForm2Save, DC_HASDEFID);
    case WM_CLOSE:
      Close(*self);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) FocusFirstControl(hwnd);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(self->form, wParam, lParam);
      return 0;
    case WM_NCDESTROY:
      DestroyForm(self->form);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterForm2() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof(cls);
  cls.lpfnWndProc = Form2Proc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hIcon = LoadIconW(cls.hInstance, MAKEINTRESOURCEW(1));
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = kForm2Class;
  registered = RegisterClassExW(&cls) != 0;
}

}  // namespace

void ShowForm2(HWND owner) {
  RegisterForm2();
  Form2 self;
  self.form.layout = Form2Layout();
  HWND hwnd = CreateForm(self.form, kForm2Class, kFixedWindowStyle, owner);
  if (hwnd) RunModal(hwnd, owner);
}

}  // namespace stamp
