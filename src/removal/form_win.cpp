// Ombrast's window has its frame only: nothing to command, no default button.
#include "form_win.h"

#include "form.h"

namespace stamp {

void OmbrastForm::OnWindow(HWND hwnd) { platform_.owner = hwnd; }

void OmbrastForm::OnDrop(const std::vector<TextView>& paths, BatchProgress& progress) {
  RunRemovalDrop(platform_, paths, &progress);
}

void OmbrastForm::OnLeftByClose(const FailureList& left) { platform_.ShowFailures(left); }

void OmbrastForm::OnCommand(HWND, int) {}

const DropFormDesign& OmbrastDesign() {
  static const DropFormDesign design{L"Ombrast", OmbrastLayout(), kOmbrastFrame, 0};
  return design;
}

}  // namespace stamp
