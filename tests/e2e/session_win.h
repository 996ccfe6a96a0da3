// What the end-to-end tests share: a copy of a program in a folder of its own (so that its
// settings file is the test's), running it as the shell does, and answering its message boxes.
#pragma once

#include <string>
#include <vector>

#include "driver_win.h"
#include "core/path.h"
#include "win/wide_win.h"
#include "stamps/settings.h"
#include "../shared/temp_folder_win.h"

namespace e2e {

using stamp::Text;
using stamp::TextView;

inline std::wstring Wide(const Text& text) { return std::wstring(stamp::W(text)); }
inline Text FromWide(const std::wstring& text) { return stamp::FromW(text.c_str(), text.size()); }

// How long a program is given for anything it was asked to do before a test gives up on it.
constexpr DWORD kRunTimeoutMs = 30000;

// What a box said, or the report window read as the box it stands for (its text as
// stamp::ReportText would give it).
struct Box {
  Text title;
  Text text;
  bool icon;
  bool window = false;  // the report's own window
};

// A program copied into a fresh folder, with or without a settings file beside it.
class Installed {
 public:
  explicit Installed(const char16_t* program);
  const Text& exe() const { return exe_; }
  const stamp::testing_win::TempFolder& folder() const { return folder_; }
  Text settingsPath() const { return folder_ / stamp::kSettingsFileName; }
  void WriteSettings(const std::string& bytes) const;

 private:
  stamp::testing_win::TempFolder folder_;
  Text exe_;
};

struct Outcome {
  bool exited = false;
  DWORD exitCode = 0;
  bool windowShown = false;
  std::vector<Box> boxes;
};

// Presses OK on a message box and waits until it is gone, so that the next look finds the next
// box; returns what the box said.
Box Answer(const driver::MessageBoxInfo& info);

// Whether a row of the report shows path: whole, or its start and its end around "…" where the
// path is too wide for its column.
bool ShowsPath(const std::wstring& row, const Text& path);
// What Ctrl+C (or, with byKeys false, the copy button) on the report window puts on the
// clipboard; empty when it put nothing there.
Text CopyOfReport(HWND report, bool byKeys = true);
// Answer, with a report window's rows taken whole from its copy (its button) rather than as its
// list shows them: for a test that tells apart paths which differ only in their middle.
Box AnswerWhole(const driver::MessageBoxInfo& info);

// Starts exe with the command line "exe" + arguments (the caller quotes as the shell would),
// presses OK on each message box as it comes, and stops when the program exits or shows its
// main window (which it leaves running in process).
Outcome RunProgram(const Installed& program, const std::wstring& arguments,
                   driver::Process& process, const wchar_t* mainWindowClass);
Outcome RunProgram(const Installed& program, const std::wstring& arguments,
                   const wchar_t* mainWindowClass);

// After an action on a shown window: waits until the program is idle again, answering and
// recording each message box it shows meanwhile.
std::vector<Box> Settle(const driver::Process& process, HWND window);

// Drops paths on frame as the shell does, then settles as above.
std::vector<Box> DropAndSettle(const driver::Process& process, HWND window, HWND frame,
                               const std::vector<Text>& paths);

// The window menu's own items, as the programs number them.
constexpr UINT kTakeBackItem = 0x0110, kPasteItem = 0x0120, kSendToItem = 0x0130,
               kPutBackItem = 0x0140;

// The clipboard as Explorer's Copy leaves it: a drop's block of the files.
void CopyFiles(const std::vector<Text>& paths);

// Quotes an argument the way the shell does for a path with spaces.
std::wstring Quoted(const Text& path);
Text ShortForm(const Text& path);

}  // namespace e2e
