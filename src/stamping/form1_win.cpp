// Form1: the drop frame and the Settings button.
#include "../shared/ui_win.h"
#include "../shared/wide_win.h"
#include "forms.h"
#include "time_win.h"
#include "windows_win.h"

namespace stamp {
namespace {

constexpr wchar_t kForm1Class[] = L"Form1";

struct Form1 {
  Form form;
  WinStampPlatform* platform;
};

LRESULT OnCreate(Form1& self) {
  BuildControls(self.form);
  MakeDropFrame(GetDlgItem(self.form.hwnd, kForm1Frame));
  self.platform->owner = self.form.hwnd;
  return 0;
}

void OnDrop(Form1& self, HDROP drop) {
  const std::vector<Text> paths = DroppedPaths(drop);
  DragFinish(drop);
  const WaitCursor wait;
  RunDrop(*self.platform, paths);
}

void OnCommand(Form1& self, int id) {
  if (id == kForm1Settings) ShowForm2(self.form.hwnd);
}

LRESULT CALLBACK Form1Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->form.hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Form1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(*self);
    case WM_DROPFILES:
      OnDrop(*self, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_COMMAND:
      OnCommand(*self, LOWORD(wParam));
      return 0;
    case DM_GETDEFID:
      return MAKELRESULT(kForm1Settings, DC_HASDEFID);
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) FocusFirstControl(hwnd);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(self->form, wParam, lParam);
      return 0;
    case WM_DESTROY:
      self->platform->owner = nullptr;
      DestroyForm(self->form);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterStampWindows() {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof(cls);
  cls.lpfnWndProc = Form1Proc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hIcon = LoadIconW(cls.hInstance, MAKEINTRESOURCEW(1));
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = kForm1Class;
  RegisterClassExW(&cls);
}

HWND ShowForm1(WinStampPlatform& platform, int show) {
  static Form1 self;
  self.form.layout = Form1Layout(kProgramName);
  self.platform = &platform;
  HWND hwnd = CreateForm(self.form, kForm1Class, kFixedWindowStyle | WS_MINIMIZEBOX, nullptr);
  if (hwnd) ShowWindow(hwnd, show);
  return hwnd;
}

}  // namespace stamp
