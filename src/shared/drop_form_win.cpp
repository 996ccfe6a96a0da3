// One window procedure for the three programs' main windows: it forwards each message to its
// handler, and a drop to the program's route.
#include "drop_form_win.h"

namespace stamp {
namespace {

struct DropForm {
  Form form;
  const DropFormDesign* design;
  DropFormHandler* handler;
};

LRESULT OnCreate(DropForm& self) {
  BuildControls(self.form);
  MakeDropFrame(GetDlgItem(self.form.hwnd, self.design->frameId));
  if (self.design->defaultButtonId != 0) {
    SendMessageW(GetDlgItem(self.form.hwnd, self.design->defaultButtonId), BM_SETSTYLE,
                 BS_DEFPUSHBUTTON, TRUE);
  }
  self.handler->OnWindow(self.form.hwnd);
  return 0;
}

void OnDrop(DropForm& self, HDROP drop) {
  const DroppedPaths dropped(drop);
  const WaitCursor wait;
  self.handler->OnDrop(dropped.paths());
}

LRESULT CALLBACK DropFormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DropForm* self = FormState<DropForm>(hwnd, message, lParam);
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
      return self->design->defaultButtonId ? MAKELRESULT(self->design->defaultButtonId, DC_HASDEFID)
                                           : 0;
    case WM_DESTROY:
      self->handler->OnWindow(nullptr);
      PostQuitMessage(0);
      return 0;
  }
  if (OnFormMessage(self->form, message, wParam, lParam)) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

HWND ShowDropForm(const DropFormDesign& design, DropFormHandler& handler, int show) {
  RegisterFormClass(design.className, DropFormProc);
  static DropForm self;
  self.form.layout = design.layout;
  self.design = &design;
  self.handler = &handler;
  HWND hwnd =
      CreateForm(self.form, design.className, kFixedWindowStyle | WS_MINIMIZEBOX, nullptr, &self);
  if (hwnd) ShowWindow(hwnd, show);
  return hwnd;
}

}  // namespace stamp
