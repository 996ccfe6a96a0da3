// Entry point of the stamping programs: the command-line route, and the main window when it has
// nothing to do or the settings file cannot be used.
#include "programs/program_win.h"
#include "window/stamp_forms_win.h"

namespace {

stamp::StartResult CommandLine(const std::vector<stamp::Text>& args) {
  // Boxes have no owner: the window does not exist yet.
  stamp::BoxesHere boxes;
  stamp::WinStampPlatform platform(boxes);
  return stamp::RunCommandLine(platform, args);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  static stamp::Form1 form1;
  return stamp::RunDropProgram(CommandLine, stamp::Form1Design(), form1, show);
}
