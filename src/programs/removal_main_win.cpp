// Entry point of Ombrast: the command-line route, or the window when there is no path.
#include "programs/program_win.h"
#include "window/removal_form_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  return stamp::RunProgram<stamp::WinRemovalPlatform, stamp::RunRemovalCommandLine,
                           stamp::OmbrastForm>(stamp::OmbrastDesign(), show);
}
