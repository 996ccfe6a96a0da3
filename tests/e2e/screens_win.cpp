// The guides' screenshots, as a user would see them: Dovrel's window after a drop, with its result
// line, and the report of a drop in which two names were taken, then the settings window. It
// stages each window and hands its X11 window to docs/screenshots.sh, which takes the picture:
// for each shot it writes <folder>\<name>.id (the window's id) and waits for <folder>\<name>.done.
//   screens.exe <folder>
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/texts.h"
#include "core/utf.h"
#include "session_win.h"
#include "window/stamp_forms.h"

namespace e2e {
namespace {

using stamp::testing_win::Exists;
using stamp::testing_win::MakeFile;
using stamp::testing_win::MakeFolder;
using stamp::testing_win::SetModified;

bool Shoot(const std::wstring& folder, const wchar_t* name, HWND window) {
  driver::WaitIdle(window, 5000);
  Sleep(300);  // the window drawn
  const std::wstring id = folder + L"\\" + name + L".id";
  FILE* file = _wfopen(id.c_str(), L"w");
  if (!file) return false;
  std::fprintf(file, "%llu\n", static_cast<unsigned long long>(driver::X11WindowId(window)));
  std::fclose(file);
  const Text done = FromWide(folder + L"\\" + name + L".done");
  for (int i = 0; i < 3000 && !Exists(done); ++i) Sleep(20);
  return Exists(done);
}

// Files with the fixed time of the guides' examples: 14 March 2003, 16:42:08 in the session's
// zone (Central European, an hour ahead of UTC then).
Text Sample(const Text& folder, const char16_t* name) {
  const Text path = MakeFile(folder + u"\\" + name, "sample");
  SetModified(path, 2003, 3, 14, 15, 42, 8);
  return path;
}

// The sample folder and what it holds, from an earlier run too.
void Clear(const Text& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(stamp::W(folder + u"\\*"), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const Text item = folder + u"\\" + FromWide(found.cFileName);
      if (found.cFileName[0] == L'.') continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(stamp::W(item));
      } else {
        DeleteFileW(stamp::W(item));
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(stamp::W(folder));
}

int Run(const std::wstring& out) {
  Installed dovrel(u"Dovrel");
  dovrel.WriteSettings(stamp::ToUtf8(stamp::texts::kPattern2));
  const Text docs = u"C:\\docs";
  Clear(docs);
  MakeFolder(docs);
  driver::Process process;
  RunProgram(dovrel, L"", process, L"Form1");
  HWND form = driver::WaitWindow(process.Id(), L"Form1", nullptr, 5000);
  if (!form) return 1;
  HWND frame = driver::ControlById(form, stamp::kForm1Frame);
  const Text report = Sample(docs, u"report.txt"), notes = Sample(docs, u"notes.txt"),
             plan = Sample(docs, u"plan.xlsx");
  DropAndSettle(process, form, frame, {report, notes, plan});
  if (!Shoot(out, L"main", form)) return 1;

  // Two of three new names are taken by folders: the report lists both.
  const Text a = Sample(docs, u"minutes.txt"), b = Sample(docs, u"budget.xlsx"),
             c = Sample(docs, u"agenda.txt");
  MakeFolder(docs + u"\\minutes[2003／03／14_16：42：08].txt");
  MakeFolder(docs + u"\\budget[2003／03／14_16：42：08].xlsx");
  if (driver::DropOn(frame, {Wide(a), Wide(b), Wide(c)}) != driver::Drop::Delivered) return 3;
  const auto box = driver::WaitMessageBox(process.Id(), kRunTimeoutMs);
  if (!box) return 4;
  if (!Shoot(out, L"report", box->hwnd)) return 1;
  Answer(*box);
  Settle(process, form);
  if (!Shoot(out, L"failed", form)) return 1;

  driver::Click(driver::ControlById(form, stamp::kForm1Settings));
  HWND form2 = driver::WaitWindow(process.Id(), L"Form2", nullptr, 5000);
  if (!form2 || !Shoot(out, L"settings", form2)) return 1;
  driver::Close(form2);
  Sleep(300);
  driver::Close(form);
  driver::WaitExit(process, kRunTimeoutMs);
  Clear(docs);
  return 0;
}

}  // namespace
}  // namespace e2e

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  return e2e::Run(argv[1]);
}
