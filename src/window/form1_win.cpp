// Form1: the drop frame stamps every dropped path; the Settings button opens Form2.
#include "core/program_name.h"
#include "window/stamp_forms.h"
#include "window/stamp_forms_win.h"

namespace stamp {

void Form1::OnCommand(HWND hwnd, int id) {
  if (id == kForm1Settings) ShowForm2(hwnd);
}

const DropFormDesign& Form1Design() {
  static const DropFormDesign design{L"Form1", Form1Layout(kProgramName), kForm1Frame,
                                     kForm1Settings};
  return design;
}

}  // namespace stamp
