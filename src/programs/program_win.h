// How each of the programs starts: its route for the command line, or its main window and the
// message loop when the route asks for the window.
#pragma once

#include <vector>

#include "core/batch.h"
#include "core/program_name.h"
#include "window/drop_form_win.h"

namespace stamp {

// The route a program takes with the arguments after its own name.
using CommandLineRoute = StartResult (*)(const std::vector<Text>& args);

// Limits the DLL search (to the system folder where the system can), runs route over the
// command line and ends with its exit code, or shows the form of design with handler and runs
// the message loop; a route that shows the window with a non-zero exit code (nothing was done)
// ends with that code.
int RunDropProgram(CommandLineRoute route, const DropFormDesign& design, DropFormHandler& handler,
                   int show);

// A program of one kind: kRun, its route, over a Platform of that kind on the command line, and
// Form, its main window, of design otherwise.
template <typename Platform, auto kRun, typename Form>
int RunProgram(const DropFormDesign& design, int show) {
  static Form form;
  const CommandLineRoute commandLine = [](const std::vector<Text>& args) {
    // Boxes have no owner: the window does not exist yet.
    BoxesHere boxes;
    Platform platform(boxes);
    return kRun(platform, args);
  };
  return RunDropProgram(commandLine, design, form, show);
}

}  // namespace stamp
