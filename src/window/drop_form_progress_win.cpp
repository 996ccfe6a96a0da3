// The main window's progress view: the bar and count inside the frame and on the taskbar button
// while a job runs, shown once it has run long enough to be worth showing.
#include "window/drop_form_state_win.h"

#include <commctrl.h>

#include "core/layout.h"
#include "core/progress.h"
#include "win/wide_win.h"

namespace stamp {

const ControlLayout* FrameLayout(const DropForm& self) {
  for (const ControlLayout& control : self.form.layout.controls) {
    if (control.id == self.design->frameId) return &control;
  }
  return nullptr;
}

void DropForm::PlaceProgress() {
  if (const ControlLayout* frame = FrameLayout(*this)) {
    for (const ControlLayout& control : ProgressLayout(*frame)) PlaceControl(form, control);
    PlaceResultLine(form, *frame);
  }
}

// The controls exist, hidden at first, for as long as a batch runs, waits or reports: their
// presence tells a look from outside that the window is not done with what was dropped on it.
void DropForm::AddProgress() {
  const ControlLayout* frame = FrameLayout(*this);
  if (!frame || GetDlgItem(form.hwnd, kProgressBarId)) return;
  for (const ControlLayout& control : ProgressLayout(*frame)) AddControl(form, control, false);
  PlaceProgress();
  // Above the frame, which is a sibling drawn before them.
  for (const ControlLayout& control : ProgressLayout(*frame)) {
    SetWindowPos(GetDlgItem(form.hwnd, control.id), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void DropForm::RemoveProgress() {
  KillTimer(form.hwnd, kProgressTimer);
  DestroyWindow(GetDlgItem(form.hwnd, kProgressBarId));
  DestroyWindow(GetDlgItem(form.hwnd, kProgressCountId));
  taskbar_.End(form.hwnd);
  progressShown_ = false;
}

void DropForm::SetBusy(bool busy) {
  // Save ends the program, which would cut the batch: the form's button waits for it.
  HWND button =
      design->defaultButtonId != 0 ? GetDlgItem(form.hwnd, design->defaultButtonId) : nullptr;
  if (button) EnableWindow(button, !busy);
  if (busy) {
    AddProgress();
    SetTimer(form.hwnd, kProgressTimer, kProgressEveryMs, nullptr);
  } else {
    RemoveProgress();
    if (GetActiveWindow() == form.hwnd) FocusFirstControl(form.hwnd);
  }
}

void DropForm::UpdateProgress() {
  if (!job_ || GetTickCount64() - started_ < kProgressDelayMs) return;
  const BatchProgress& progress = job_->progress();
  const std::size_t total = progress.total;
  const std::size_t done = progress.done;
  HWND bar = GetDlgItem(form.hwnd, kProgressBarId);
  HWND count = GetDlgItem(form.hwnd, kProgressCountId);
  // The bar's range is 16 bits wide on older systems: it is given in thousandths.
  const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 0;
  SendMessageW(bar, PBM_SETRANGE32, 0, 1000);
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(permille), 0);
  const Text text = ProgressText(done, total);
  SetWindowTextW(count, W(text));
  if (!progressShown_) {
    ShowWindow(bar, SW_SHOWNA);
    ShowWindow(count, SW_SHOWNA);
    progressShown_ = true;
  }
  taskbar_.Show(form.hwnd, done, total);
}

}  // namespace stamp
