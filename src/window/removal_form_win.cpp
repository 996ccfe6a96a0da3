// Ombrast's window has its frame only: nothing to command, no default button.
#include "window/removal_form_win.h"

#include "window/removal_form.h"

namespace stamp {

const DropFormDesign& OmbrastDesign() {
  static const DropFormDesign design{L"Ombrast", OmbrastLayout(), kOmbrastFrame, 0};
  return design;
}

}  // namespace stamp
