// Entry point of Dovrel and Kestrin: the command-line route, and the main window when it has
// nothing to do or the settings file cannot be used.
#include <windows.h>
#include <commctrl.h>

#include <cwchar>

#include "../shared/cmdline.h"
#include "../shared/ui_win.h"
#include "../shared/wide_win.h"
#include "windows_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  // The programs are often run from a downloads folder: no DLL is taken from there.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  stamp::WinStampPlatform platform;
  const wchar_t* line = GetCommandLineW();
  const stamp::StartResult start =
      stamp::RunCommandLine(platform, stamp::SplitArguments(stamp::FromW(line, wcslen(line))));
  if (!start.showWindow) return start.exitCode;

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  if (!stamp::ShowForm1(platform, show)) return 1;
  const int loop = stamp::RunMessageLoop();
  return start.exitCode != 0 ? start.exitCode : loop;
}
