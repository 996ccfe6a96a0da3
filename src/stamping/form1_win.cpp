// Form1: the drop frame stamps every dropped path; the Settings button opens Form2.
#include "../shared/drop_form_win.h"
#include "forms.h"
#include "time_win.h"
#include "windows_win.h"

namespace stamp {
namespace {

// Ties the drop window to the stamping route: dropped paths go to RunDrop with the platform given
// at construction, and the Settings command opens Form2 over this window. ShowForm1 hands this
// handler and the window's design to ShowDropForm.
class Form1 final : public DropFormHandler {
 public:
  explicit Form1(WinStampPlatform& platform) : platform_(platform) {}
  void OnWindow(HWND hwnd) override { platform_.owner = hwnd; }
  void OnDrop(const std::vector<TextView>& paths) override { RunDrop(platform_, paths); }
  void OnCommand(HWND hwnd, int id) override {
    if (id == kForm1Settings) ShowForm2(hwnd);
  }

 private:
  WinStampPlatform& platform_;
};

}  // namespace

HWND ShowForm1(WinStampPlatform& platform, int show) {
  // Built on the first call and kept until the program ends, so a later call with another platform
  // would still use the first.
  static Form1 handler(platform);
  static const DropFormDesign design{L"Form1", Form1Layout(kProgramName), kForm1Frame,
                                     kForm1Settings};
  return ShowDropForm(design, handler, show);
}

}  // namespace stamp
