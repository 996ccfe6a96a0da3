// Entry point of the stamping programs: the command-line route, and the main window when it has
// nothing to do or the settings file cannot be used.
#include "programs/program_win.h"
#include "window/stamp_forms_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  return stamp::RunProgram<stamp::WinStampPlatform, stamp::RunCommandLine, stamp::Form1>(
      stamp::Form1Design(), show);
}
