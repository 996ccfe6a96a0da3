// Running the real programs under Wine and answering them as a user would.
#include "session_win.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>

#include "core/report.h"
#include "core/texts.h"

namespace e2e {
namespace {

// Starts copies of the built programs and acts for the user: it answers message boxes, drops files
// and reads what a report shows. RunProgram polls a new process until its main window appears or
// it ends, while Settle does the same for a window that is already open, until no box and no batch
// is left. Both pass each box to Answer, which turns it into a Box and closes it, so anything to
// be read from the open window, such as its copy, must be taken before.
Text ProgramFolder() {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  Text self = stamp::FromW(buffer, length);
  // LastPos counts from 1, so taking 1 off drops the backslash and the next line keeps it. For
  // C:\b\tests\t.exe it gives 11, which leaves C:\b\tests, and then 5, which leaves C:\b\.
  self.resize(stamp::LastPos(self, u'\\') - 1);  // ...\tests
  self.resize(stamp::LastPos(self, u'\\'));      // ...\ (the build folder)
  return self + u"bin\\";
}

}  // namespace

Installed::Installed(const char16_t* program) : folder_(program) {
  exe_ = folder_ / (Text(program) + u".exe");
  const Text source = ProgramFolder() + program + u".exe";
  // TRUE makes the copy fail if the file already exists. EXPECT is used because googletest's fatal
  // assertions cannot be used in a constructor.
  EXPECT_TRUE(CopyFileW(stamp::W(source), stamp::W(exe_), TRUE)) << GetLastError();
}

Box Answer(const driver::MessageBoxInfo& info) {
  Box box{FromWide(info.title), FromWide(info.text), info.hasIcon, info.isReport};
  if (info.isReport) {
    stamp::ReportContent content;
    for (const driver::ReportListInfo& list : info.sections) {
      stamp::ReportSection& section = content.sections.emplace_back();
      section.heading = FromWide(list.heading);
      for (const auto& [path, reason] : list.rows) {
        section.rows.push_back({FromWide(path), FromWide(reason)});
      }
      for (const std::wstring& note : list.notes) section.notes.push_back(FromWide(note));
    }
    box.text = stamp::ReportText(content);
  }
  if (!driver::Press(info.hwnd, L"OK")) driver::PressId(info.hwnd, IDOK);
  // Waits up to 5 seconds (500 times 10 ms) for the box to go; otherwise the next search for a box
  // could find this one and count it twice.
  for (int i = 0; i < 500 && IsWindow(info.hwnd) && IsWindowVisible(info.hwnd); ++i) Sleep(10);
  return box;
}

// Tells whether a list row stands for the path, either whole or shortened with an ellipsis. For
// C:\docs\r1.txt the row C:\do…r1.txt fits: the path starts with C:\do and ends with r1.txt.
bool ShowsPath(const std::wstring& row, const Text& path) {
  const Text shown = FromWide(row);
  if (shown == path) return true;
  const std::size_t mark = shown.find(u'…');
  // The ellipsis takes one place itself, so in a row no longer than the path the head and tail
  // cannot overlap within it.
  if (mark == Text::npos || shown.size() > path.size()) return false;
  const std::u16string_view head = std::u16string_view(shown).substr(0, mark);
  const std::u16string_view tail = std::u16string_view(shown).substr(mark + 1);
  return std::u16string_view(path).starts_with(head) && std::u16string_view(path).ends_with(tail);
}

Text CopyOfReport(HWND report, bool byKeys) {
  // Emptied first, so that a copy that fails gives an empty text and not what an earlier test left
  // there.
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  const bool asked = byKeys ? driver::PressChord(report, {VK_CONTROL, 'C'})
                            : driver::Press(report, Wide(stamp::texts::kReportCopy));
  if (!asked || !driver::WaitIdle(report, kRunTimeoutMs)) return {};
  Text copy;
  if (!OpenClipboard(nullptr)) return copy;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      copy = stamp::FromW(text, wcslen(text));
      // The data still belongs to the clipboard, so it is unlocked but not freed.
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return copy;
}

// Like Answer, but a report's paths and reasons come from its copy; the rows in the window give
// only their number.
Box AnswerWhole(const driver::MessageBoxInfo& info) {
  if (!info.isReport) return Answer(info);
  const Text copy = CopyOfReport(info.hwnd, false);
  Box box = Answer(info);
  // The copy holds every section in order, its heading on a line of its own and then as many
  // rows as its list shows.
  std::vector<Text> lines;
  // A line break at the very end adds no empty line, since the position then equals the size and
  // the loop stops.
  for (std::size_t at = 0; at < copy.size();) {
    std::size_t end = copy.find(u"\r\n", at);
    if (end == Text::npos) end = copy.size();
    lines.push_back(copy.substr(at, end - at));
    at = end + 2;
  }
  stamp::ReportContent content;
  std::size_t next = 0;
  for (const driver::ReportListInfo& list : info.sections) {
    stamp::ReportSection& section = content.sections.emplace_back();
    section.heading = FromWide(list.heading);
    // A section without a heading has no line for one in the copy, so none is skipped.
    if (!section.heading.empty()) {
      EXPECT_TRUE(next < lines.size() && lines[next] == section.heading)
          << "the copy gives the heading its own line";
      ++next;
    }
    for (std::size_t i = 0; i < list.rows.size() && next < lines.size(); ++i) {
      const Text& line = lines[next++];
      const std::size_t tab = line.find(u'\t');
      section.rows.push_back(
          {line.substr(0, tab), tab == Text::npos ? Text() : line.substr(tab + 1)});
    }
    // Notes are taken from the window. The check below requires every line of the copy to be used
    // up by headings and rows, so a note in the copy would fail it.
    for (const std::wstring& note : list.notes) section.notes.push_back(FromWide(note));
  }
  EXPECT_EQ(next, lines.size()) << "the copy holds the sections the window shows";
  box.text = stamp::ReportText(content);
  return box;
}

void Installed::WriteSettings(const std::string& bytes) const {
  stamp::testing_win::RemoveTree(settingsPath());
  EXPECT_FALSE(stamp::testing_win::MakeFile(settingsPath(), bytes).empty());
}

// Leaves the process running if its window appears, and the caller then holds it through process.
// If the time runs out, neither windowShown nor exited is set.
Outcome RunProgram(const Installed& program, const std::wstring& arguments,
                   driver::Process& process, const wchar_t* mainWindowClass) {
  Outcome outcome;
  std::wstring line = Quoted(program.exe());
  if (!arguments.empty()) line += L" " + arguments;
  auto started = driver::Start(Wide(program.exe()), line, L"");
  EXPECT_TRUE(started.has_value());
  if (!started) return outcome;
  process = std::move(*started);
  const ULONGLONG deadline = GetTickCount64() + kRunTimeoutMs;
  while (GetTickCount64() < deadline) {
    // Looked for before the main window, so a box that is already up is answered and recorded
    // first.
    if (auto box = driver::WaitMessageBox(process.Id(), 0)) {
      outcome.boxes.push_back(Answer(*box));
      continue;
    }
    if (driver::WaitWindow(process.Id(), mainWindowClass, nullptr, 0)) {
      outcome.windowShown = true;
      return outcome;
    }
    // The wait of 20 ms is also the pause between rounds; the two searches above return at once.
    if (auto code = driver::WaitExit(process, 20)) {
      outcome.exited = true;
      outcome.exitCode = *code;
      return outcome;
    }
  }
  ADD_FAILURE() << "the program neither ended nor showed its window";
  return outcome;
}

Outcome RunProgram(const Installed& program, const std::wstring& arguments,
                   const wchar_t* mainWindowClass) {
  driver::Process process;
  Outcome outcome = RunProgram(program, arguments, process, mainWindowClass);
  return outcome;
}

std::vector<Box> Settle(const driver::Process& process, HWND window) {
  std::vector<Box> boxes;
  for (int round = 0; round < 100000; ++round) {
    const bool idle = driver::WaitIdle(window, kRunTimeoutMs);
    // An idle window gets another 50 ms in which a box may still appear. If it was not idle, the
    // full time limit has already passed.
    if (auto box = driver::WaitMessageBox(process.Id(), idle ? 50 : 0)) {
      boxes.push_back(Answer(*box));
      continue;
    }
    // A batch cannot end while its box waits for an answer: with no box up and no batch left,
    // everything dropped is done.
    if (idle && !driver::BatchRunning(window)) break;
  }
  return boxes;
}

std::vector<Box> DropAndSettle(const driver::Process& process, HWND window, HWND frame,
                               const std::vector<Text>& paths) {
  std::vector<std::wstring> wide;
  for (const Text& p : paths) wide.push_back(Wide(p));
  // A drop that fails is only noted, and the window is still settled so that no box is left open.
  EXPECT_EQ(driver::DropOn(frame, wide), driver::Drop::Delivered);
  return Settle(process, window);
}

// A Windows file name cannot contain a quotation mark, so nothing inside needs escaping.
std::wstring Quoted(const Text& path) { return L"\"" + Wide(path) + L"\""; }

Text ShortForm(const Text& path) {
  // With no buffer the call gives the size including the closing null, and the second call the
  // length without it: 13 and then 12 for a path of 12 characters.
  const DWORD needed = GetShortPathNameW(stamp::W(path), nullptr, 0);
  std::wstring buffer(needed, L'\0');
  const DWORD length = GetShortPathNameW(stamp::W(path), buffer.data(), needed);
  return stamp::FromW(buffer.c_str(), length);
}

void CopyFiles(const std::vector<Text>& paths) {
  // Each name ends with a null and one more null ends the list, so the names a and b take 5
  // characters, or 10 bytes.
  std::u16string names;
  for (const Text& p : paths) names += p + u'\0';
  names += u'\0';
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size() * 2);
  ASSERT_NE(block, nullptr);
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  // The offset of the names from the start of the block: they follow the header directly.
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(header + 1, names.data(), names.size() * 2);
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // Once this succeeds the system owns the block, so it must not be freed here.
  SetClipboardData(CF_HDROP, block);
  CloseClipboard();
}

}  // namespace e2e
