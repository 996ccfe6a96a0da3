// Entry point of Ombrast: the command-line route, or the window when there is no path.
#include "programs/program_win.h"
#include "window/removal_form_win.h"

namespace {

stamp::StartResult CommandLine(const std::vector<stamp::Text>& args) {
  // Boxes have no owner: the window does not exist yet.
  stamp::BoxesHere boxes;
  stamp::WinRemovalPlatform platform(boxes);
  return stamp::RunRemovalCommandLine(platform, args);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  static stamp::OmbrastForm form;
  return stamp::RunDropProgram(CommandLine, stamp::OmbrastDesign(), form, show);
}
