// One window procedure for the three programs' main windows: it forwards each message to its
// handler, and a drop to the program's route.
#include "drop_form_win.h"

namespace stamp {
namespace {

struct DropForm {
  Form form;
  const DropFormSpec* spec;
  DropFormHandler* handler;
};

LRESULT OnCreate(DropForm& self) {
  BuildControls(self.form);
  MakeDropFrame(GetDlgItem(self.form.hwnd, self.spec->frameId));
  if (self.spec->defaultButtonId != 0) {
    SendMessageW(GetDlgItem(self.form.hwnd, self.spec->defaultButtonId), BM_SETSTYLE,
                 BS_DEFPUSHBUTTON, TRUE);
  }
  self.handler->OnWindow(self.form.hwnd);
  return 0;
}

void OnDrop(DropForm& self, HDROP drop) {
  const std::vector<Text> paths = DroppedPaths(drop);
  DragFinish(drop);
  const WaitCursor wait;
  self.handler->OnDrop(paths);
}

void OnDestroy(DropForm& self) {
  self.handler->OnWindow(nullptr);
  DestroyForm(self.form);
  PostQuitMessage(0);
}

LRESULT CALLBACK DropFormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<DropForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->form.hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<DropForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(*self);
    case WM_DROPFILES:
      OnDrop(*self, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_COMMAND:
      self->handler->OnCommand(hwnd, LOWORD(wParam));
      return 0;
    case DM_GETDEFID:
      return self->spec->defaultButtonId ? MAKELRESULT(self->spec->defaultButtonId, DC_HASDEFID)
                                         : 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) FocusFirstControl(hwnd);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(self->form, wParam, lParam);
      return 0;
    case WM_DESTROY:
      OnDestroy(*self);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

HWND ShowDropForm(const DropFormSpec& spec, DropFormHandler& handler, int show) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof(cls);
  cls.lpfnWndProc = DropFormProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hIcon = LoadIconW(cls.hInstance, MAKEINTRESOURCEW(1));
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = spec.className;
  RegisterClassExW(&cls);

  static DropForm self;
  self.form.layout = spec.layout;
  self.spec = &spec;
  self.handler = &handler;
  HWND hwnd = CreateForm(self.form, spec.className, kFixedWindowStyle | WS_MINIMIZEBOX, nullptr);
  if (hwnd) ShowWindow(hwnd, show);
  return hwnd;
}

}  // namespace stamp
