// The result line as a control of the frame, below its caption, so that screen readers and tests
// read it as they read the progress count.
#include "window/result_line_win.h"

#include "win/wide_win.h"

namespace stamp {

void AddResultLine(Form& form, const ControlLayout& frame) {
  const ControlLayout line = ResultLineLayout(frame);
  HWND label = AddControl(form, line, true);
  if (!label) return;
  // A label is transparent to hit tests, so that a drop on its text is the frame's, below it.
  PlaceControl(form, line);
  SetWindowPos(label, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void PlaceResultLine(const Form& form, const ControlLayout& frame) {
  PlaceControl(form, ResultLineLayout(frame));
}

void SetResultLine(const Form& form, TextView line) {
  const Text text(line);
  SetWindowTextW(GetDlgItem(form.hwnd, kResultLineId), W(text));
}

}  // namespace stamp
