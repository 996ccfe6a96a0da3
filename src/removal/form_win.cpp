// Ombrast's window has its frame only: nothing to command, no default button.
#include "form_win.h"

#include "form.h"

namespace stamp {

void OmbrastForm::OnWindow(HWND hwnd) { platform_.owner = hwnd; }

void OmbrastForm::OnDrop(const std::vector<TextView>& paths) { RunRemovalDrop(platform_, paths); }

void OmbrastForm::OnCommand(HWND, int) {}

const DropFormDesign& OmbrastDesign() {
  static const DropFormDesign design{L"Ombrast", OmbrastLayout(), kOmbrastFrame, 0};
  return design;
}

}  // namespace stamp
