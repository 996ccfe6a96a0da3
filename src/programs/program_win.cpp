// The start the programs share: the DLL search limited first, then the command line, and
// the window DLLs and the common controls' activation context only when the window is shown.
#include "programs/program_win.h"

#include <commctrl.h>

#include <cstdlib>
#include <cwchar>

#include "core/cmdline.h"
#include "win/common_controls_win.h"
#include "win/message_loop_win.h"
#include "win/system_function_win.h"
#include "win/wide_win.h"

namespace stamp {
namespace {

// The programs are often run from a downloads folder: no DLL is taken from there. The call that
// limits the search to the system folder came with an update of Windows 7; a system without it
// gets the safest it has: the current folder out of the search, and the safe search order for
// good.
void LimitDllSearch() {
  using SetDefault = BOOL(WINAPI*)(DWORD);
  const auto setDefault = SystemFunction<SetDefault>(L"kernel32.dll", "SetDefaultDllDirectories");
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  SetDllDirectoryW(L"");
  using SetMode = BOOL(WINAPI*)(DWORD);
  const auto setMode = SystemFunction<SetMode>(L"kernel32.dll", "SetSearchPathMode");
  if (setMode) setMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
}

}  // namespace

int RunDropProgram(CommandLineRoute route, const DropFormDesign& design, DropFormHandler& handler,
                   int show) {
  LimitDllSearch();
  const wchar_t* line = GetCommandLineW();
  const StartResult start = route(SplitArguments(FromW(line, wcslen(line))));
  if (!start.showWindow) return start.exitCode;

  // The window, its boxes and the forms it opens are made while this is active: their controls
  // are those of version 6.
  const CommonControls themed;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  HWND form = ShowDropForm(design, handler, show);
  if (!form) return 1;
  const int loop = RunMessageLoop(form, DropFormKeys());
  // However the loop ended (the window closed, Save, a quit from outside), no batch is cut.
  EndDropForm();
  return start.exitCode != 0 ? start.exitCode : loop;
}

}  // namespace stamp

// What the runtime does when the program cannot go on (an allocation fails: nothing here throws
// otherwise): it ends at once, as the runtime's own handler would, without the text that handler
// writes to a console the window programs do not have, and without the name demangler it
// carries, some 45 KiB of each program.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
