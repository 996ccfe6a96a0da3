// The programs' windows and the boxes of their command line get version 6 of the common
// controls, although the programs' own manifest does not ask for it at the start.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include "session_win.h"
#include "core/texts.h"

namespace e2e {
namespace {

using namespace stamp::testing_win;

// The comctl32 files loaded in the process. Version 6 is the side-by-side assembly of that
// version: its folder is named after the assembly's identity, on Windows as under Wine
// ("amd64_microsoft.windows.common-controls_6595b64144ccf1df_6.0...").
std::vector<std::wstring> ControlsModules(DWORD pid) {
  std::vector<std::wstring> found;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return found;
  HMODULE modules[512];
  DWORD bytes = 0;
  if (EnumProcessModulesEx(process, modules, sizeof(modules), &bytes, LIST_MODULES_ALL)) {
    const DWORD count = std::min<DWORD>(bytes / sizeof(HMODULE), 512);
    for (DWORD i = 0; i < count; ++i) {
      wchar_t name[MAX_PATH];
      const DWORD length = GetModuleFileNameExW(process, modules[i], name, MAX_PATH);
      std::wstring path(name, length);
      std::transform(path.begin(), path.end(), path.begin(),
                     [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
      if (path.ends_with(L"\\comctl32.dll")) found.push_back(path);
    }
  }
  CloseHandle(process);
  return found;
}

bool UsesVersion6(DWORD pid) {
  for (const std::wstring& path : ControlsModules(pid)) {
    if (path.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.") != std::wstring::npos) {
      return true;
    }
  }
  return false;
}

std::string Listed(DWORD pid) {
  std::string text;
  for (const std::wstring& path : ControlsModules(pid)) {
    text += std::string(path.begin(), path.end()) + "; ";
  }
  return text.empty() ? "no comctl32 loaded" : text;
}

TEST(CommonControls, TheWindowAndTheCommandLinesBoxesHaveVersion6) {
  for (const char16_t* name : {u"Dovrel", u"Ombrast"}) {
    SCOPED_TRACE(testing::Message() << "window of " << (name[0] == u'D' ? "Dovrel" : "Ombrast"));
    Installed program(name);
    std::optional<driver::Process> process =
        driver::Start(Wide(program.exe()), Quoted(program.exe()), L"");
    ASSERT_TRUE(process);
    const HWND window = driver::WaitWindow(process->Id(), nullptr, nullptr, kRunTimeoutMs);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(UsesVersion6(process->Id())) << Listed(process->Id());
    driver::Close(window);
    EXPECT_TRUE(driver::WaitExit(*process, kRunTimeoutMs));
  }

  // A name without a stamp given to Ombrast on its command line: its box, and no window.
  Installed ombrast(u"Ombrast");
  TempFolder docs(u"docs");
  const Text plain = MakeFile(docs / u"plain.txt");
  std::optional<driver::Process> process =
      driver::Start(Wide(ombrast.exe()), Quoted(ombrast.exe()) + L" " + Quoted(plain), L"");
  ASSERT_TRUE(process);
  const std::optional<driver::MessageBoxInfo> box =
      driver::WaitMessageBox(process->Id(), kRunTimeoutMs);
  ASSERT_TRUE(box);
  EXPECT_EQ(FromWide(box->text), stamp::texts::kNoDate);
  EXPECT_TRUE(UsesVersion6(process->Id())) << Listed(process->Id());
  Answer(*box);
  EXPECT_TRUE(driver::WaitExit(*process, kRunTimeoutMs));
}

}  // namespace
}  // namespace e2e
