// The start the three programs share: the DLL search limited first, then the command line, and
// the window DLLs only when the window is shown.
#include "program_win.h"

#include <commctrl.h>

#include <cwchar>

#include "cmdline.h"
#include "wide_win.h"

namespace stamp {

int RunDropProgram(CommandLineRoute route, const DropFormDesign& design, DropFormHandler& handler,
                   int show) {
  // The programs are often run from a downloads folder: no DLL is taken from there.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  const wchar_t* line = GetCommandLineW();
  const StartResult start = route(SplitArguments(FromW(line, wcslen(line))));
  if (!start.showWindow) return start.exitCode;

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  if (!ShowDropForm(design, handler, show)) return 1;
  const int loop = RunMessageLoop();
  return start.exitCode != 0 ? start.exitCode : loop;
}

}  // namespace stamp
