// Entry point of Ombrast: the command-line route, or the window when there is no path.
#include <windows.h>
#include <commctrl.h>

#include <cwchar>

#include "../shared/cmdline.h"
#include "../shared/drop_form_win.h"
#include "../shared/fs_win.h"
#include "../shared/texts.h"
#include "../shared/wide_win.h"
#include "form.h"
#include "route.h"

namespace stamp {
namespace {

class WinRemovalPlatform final : public RemovalPlatform, public DropFormHandler {
 public:
  Text LongName(TextView path, std::uint32_t& error) override {
    LongPath read = stamp::LongName(path);
    error = read.error;
    return std::move(read.path);
  }
  // The item's attributes, one read a path, tell a link that the rename must not follow.
  std::uint32_t Rename(TextView from, TextView to) override {
    return RenameItem(from, to, ReadFacts(from).attributes);
  }
  void ShowNoStamp(TextView name) override { ShowMessage(owner_, texts::kNoDate, name, 0); }
  void ShowFailures(const FailureList& failures) override {
    ShowMessage(owner_, FailureReport(failures, ErrorText), texts::kOmbrast, MB_ICONERROR);
  }

  void OnWindow(HWND hwnd) override { owner_ = hwnd; }
  void OnDrop(const std::vector<TextView>& paths) override { RunRemovalDrop(*this, paths); }
  void OnCommand(HWND, int) override {}

 private:
  HWND owner_ = nullptr;
};

}  // namespace
}  // namespace stamp

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  // The program is often run from a downloads folder: no DLL is taken from there.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  static stamp::WinRemovalPlatform platform;
  const wchar_t* line = GetCommandLineW();
  const stamp::StartResult start = stamp::RunRemovalCommandLine(
      platform, stamp::SplitArguments(stamp::FromW(line, wcslen(line))));
  if (!start.showWindow) return start.exitCode;

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  static const stamp::DropFormDesign design{L"Ombrast", stamp::OmbrastLayout(),
                                            stamp::kOmbrastFrame, 0};
  if (!stamp::ShowDropForm(design, platform, show)) return 1;
  return stamp::RunMessageLoop();
}
