// One window procedure for the programs' main windows: it turns each message into a call of
// the window's queue (batch_queue.h), which decides what is done and when; the window's parts do
// in Win32 what the queue asks: the jobs and their boxes (drop_form_queue_win.cpp), the progress
// (drop_form_progress_win.cpp), the window menu (drop_form_menu_win.cpp) and the session's end
// (drop_form_session_win.cpp).
#include "window/drop_form_win.h"

#include <memory>

#include "window/batch_input_win.h"
#include "window/drop_form_state_win.h"
#include "window/job_box_win.h"
#include "window/job_thread_win.h"
#include "window/result_line_win.h"

namespace stamp {
namespace {

LRESULT OnCreate(DropForm& self) {
  BuildControls(self.form);
  MakeDropFrame(GetDlgItem(self.form.hwnd, self.design->frameId));
  if (const ControlLayout* frame = FrameLayout(self)) AddResultLine(self.form, *frame);
  self.AddWindowMenu();
  return 0;
}

// The form's buttons open the settings window, whose Save ends the program: the queue refuses
// every command meanwhile.
void OnFormCommand(DropForm& self, int id) {
  if (!self.queue.MayOpenSettings()) return;
  self.queue.SettingsOpened();
  self.handler->OnCommand(self.form.hwnd, id);
  self.queue.SettingsClosed();
}

void OnDropFiles(DropForm& self, WPARAM wParam) {
  self.queue.Add(std::make_unique<BatchInput>(reinterpret_cast<HDROP>(wParam)));
}

void OnProgressTimer(DropForm& self) {
  self.UpdateProgress();
  self.queue.Poll();
}

// The wait cursor over the window while a job runs; false leaves the cursor to the system.
bool OnSetCursor(DropForm& self, LPARAM lParam) {
  if (self.running() && LOWORD(lParam) == HTCLIENT) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return true;
  }
  return false;
}

void OnCommand(DropForm& self, WPARAM wParam) {
  if (!OnOwnCommand(self, LOWORD(wParam))) OnFormCommand(self, LOWORD(wParam));
}

LRESULT OnDpiChanged(DropForm& self, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = FormMessage(self.form, message, wParam, lParam);
  self.PlaceProgress();
  return result;
}

void OnDestroy(DropForm& self) {
  self.UnblockEnd();
  PostQuitMessage(0);
}

LRESULT CALLBACK DropFormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DropForm* self = FormState<DropForm>(hwnd, message, lParam);
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(*self);
    case WM_DROPFILES:
      OnDropFiles(*self, wParam);
      return 0;
    case kJobNeedsBox:
    case kJobDone:
      self->queue.Poll();
      return 0;
    case WM_TIMER:
      if (wParam != kProgressTimer) break;
      OnProgressTimer(*self);
      return 0;
    case WM_SETCURSOR:
      if (OnSetCursor(*self, lParam)) return TRUE;
      break;
    case WM_COMMAND:
      OnCommand(*self, wParam);
      return 0;
    case WM_SYSCOMMAND:
      if (OnOwnCommand(*self, static_cast<UINT>(wParam & 0xFFF0))) return 0;
      break;
    case WM_INITMENUPOPUP:
      if (HIWORD(lParam)) self->UpdateWindowMenu(reinterpret_cast<HMENU>(wParam));
      break;
    case WM_DPICHANGED:
      return OnDpiChanged(*self, message, wParam, lParam);
    case WM_QUERYENDSESSION:
      return self->queue.QueryEndSession();
    case WM_ENDSESSION:
      self->queue.EndSession(wParam != FALSE);
      return 0;
    case WM_CLOSE:
      if (!self->queue.Close()) return 0;
      break;
    case WM_DESTROY:
      OnDestroy(*self);
      return 0;
  }
  return FormMessage(self->form, message, wParam, lParam);
}

DropForm& TheForm() {
  static DropForm form;
  return form;
}

}  // namespace

HWND ShowDropForm(const DropFormDesign& design, DropFormHandler& handler, int show) {
  RegisterFormClass(design.className, DropFormProc);
  DropForm& self = TheForm();
  self.form.layout = design.layout;
  self.form.defaultButtonId = design.defaultButtonId;
  self.design = &design;
  self.handler = &handler;
  HWND hwnd =
      CreateForm(self.form, design.className, kFixedWindowStyle | WS_MINIMIZEBOX, nullptr, &self);
  if (hwnd) ShowWindow(hwnd, show);
  return hwnd;
}

void EndDropForm() { TheForm().queue.EndProgram(); }

}  // namespace stamp
