// The starts: each program started with one path, from process start to exit, against a program
// built the same way that renames one file (and once more with the window DLLs set up at its
// start); and each program started without paths, from process start until its window is shown
// and idle, against the baseline window, which loads and sets up comctl32 and shell32 and does
// nothing else. Each pair starts in turn, on one file named back between starts, the program
// first in one round and its yardstick first in the next, the command-line pair after an untimed
// start of the yardstick; the first round warms the caches, untimed.
#include <cstdio>

#include "bench_win.h"

namespace bench {

namespace {

double TimeStart(const std::wstring& exe, const std::wstring& arguments) {
  const double start = Now();
  std::optional<driver::Process> process =
      driver::Start(exe, L"\"" + exe + L"\" " + arguments, L"");
  if (!process) Fail("cannot start a program");
  const std::optional<DWORD> code = driver::WaitExit(*process, kStartTimeoutMs);
  const double seconds = Now() - start;
  if (!code) Fail("a program did not end");
  if (*code != 0) {
    std::printf("  %ls ended with %lu\n", exe.c_str(), *code);
    Fail("a program failed on the command line");
  }
  return seconds;
}

// From process start until its first window is shown and idle; then closed, untimed.
double TimeWindow(const std::wstring& exe, const std::wstring& arguments) {
  const double start = Now();
  std::optional<driver::Process> process = driver::Start(exe, L"\"" + exe + L"\"" + arguments, L"");
  if (!process) Fail("cannot start a program");
  const HWND window = driver::WaitWindow(process->Id(), nullptr, nullptr, kStartTimeoutMs);
  if (!window || !driver::WaitIdle(window, kStartTimeoutMs)) Fail("a program showed no window");
  const double seconds = Now() - start;
  driver::Close(window);
  if (!driver::WaitExit(*process, kStartTimeoutMs)) Fail("a program did not close");
  return seconds;
}

}  // namespace

StartResults MeasureStarts(const Bench& bench) {
  std::vector<const Target*> programs;
  for (const Target& program : bench.programs) programs.push_back(&program);
  for (const Target& program : bench.photoPrograms) programs.push_back(&program);
  std::printf("measuring the starts (%d of each program)...\n", bench.runs);
  std::fflush(stdout);
  const std::wstring folder = bench.root + L"\\files\\cmd\\";
  const std::vector<std::wstring> plain{folder + L"report.txt"};
  const std::vector<std::wstring> stamped{folder + L"report[" + bench.stamp + L"].txt"};
  const std::vector<std::wstring> photo{folder + L"photo.jpg"};
  const std::wstring quoted = L"\"" + plain[0] + L"\"";
  const std::wstring pair = quoted + L" \"" + stamped[0] + L"\"";
  StartResults r;
  for (const Target* program : programs) {
    r.commandLine.push_back({program->name, {}, {}});
    r.window.push_back({program->name, {}, {}});
  }
  for (int i = -1; i < bench.runs; ++i) {
    for (std::size_t k = 0; k < programs.size(); ++k) {
      const Target& program = *programs[k];
      const auto programStart = [&] {
        if (!program.stamps) {
          RenameAll(plain, stamped);
          const double seconds = TimeStart(program.exe, L"\"" + stamped[0] + L"\"");
          Verify(stamped, plain, "a removing start");
          return seconds;
        }
        const std::vector<std::wstring>& given = program.fileStamp == bench.stamp ? plain : photo;
        const std::wstring earliest = LocalStamp();
        const double seconds = TimeStart(program.exe, L"\"" + given[0] + L"\"");
        RenameAll(StampedNames(given, program.fileStamp, earliest, LocalStamp()), given);
        return seconds;
      };
      const auto yardstickStart = [&] {
        const double seconds = TimeStart(bench.oneRename, pair);
        Verify(plain, stamped, "the one-rename program");
        RenameAll(stamped, plain);
        return seconds;
      };
      const auto programWindow = [&] { return TimeWindow(program.exe, L""); };
      const auto yardstickWindow = [&] {
        return TimeWindow(bench.baseline.exe, bench.baseline.arguments + L" start");
      };
      // Each pair in turn, the first of it every other round: a start just after a program that
      // ended (a window closed, the window DLLs unloaded) costs more than the one after it, which
      // a fixed order would charge to the same one each time. An untimed start of the yardstick
      // before the pair ends what the windows before it left running, so that either comes
      // first after one start of its own kind.
      yardstickStart();
      double p = 0, o = 0, w = 0, b = 0;
      if (i % 2 == 0) {
        p = programStart();
        o = yardstickStart();
        w = programWindow();
        b = yardstickWindow();
      } else {
        o = yardstickStart();
        p = programStart();
        b = yardstickWindow();
        w = programWindow();
      }
      if (i < 0) continue;
      r.commandLine[k].seconds.push_back(p);
      r.commandLine[k].yardstick.push_back(o);
      r.window[k].seconds.push_back(w);
      r.window[k].yardstick.push_back(b);
    }
    const double u = TimeStart(bench.oneRenameUi, pair);
    Verify(plain, stamped, "the one-rename program with the window DLLs");
    RenameAll(stamped, plain);
    if (i >= 0) r.oneRenameUi.push_back(u);
  }
  return r;
}

}  // namespace bench
