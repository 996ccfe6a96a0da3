// The command-line route: the first program that stamps, started with one path, from process
// start to exit, against a program built the same way that renames one file, and the same with
// the window DLLs set up at its start. The three start in turn on one file, named back between
// starts; the first round warms the caches, untimed.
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

}  // namespace

Starts MeasureCommandLine(const Bench& bench) {
  const Target* program = nullptr;
  for (const Target& candidate : bench.programs) {
    if (candidate.stamps && !program) program = &candidate;
  }
  if (!program) Fail("the build declares no program that stamps");
  std::printf("measuring the command line (%d starts of each program)...\n", bench.runs);
  std::fflush(stdout);
  const std::vector<std::wstring> plain{bench.root + L"\\files\\cmd\\report.txt"};
  const std::vector<std::wstring> stamped{bench.root + L"\\files\\cmd\\report[" + bench.stamp +
                                          L"].txt"};
  const std::wstring quoted = L"\"" + plain[0] + L"\"";
  const std::wstring pair = quoted + L" \"" + stamped[0] + L"\"";
  Starts starts{program->name, {}, {}, {}};
  for (int i = -1; i < bench.runs; ++i) {
    const std::wstring earliest = LocalStamp();
    const double p = TimeStart(program->exe, quoted);
    RenameAll(StampedNames(plain, bench.stamp, earliest, LocalStamp()), plain);
    const double o = TimeStart(bench.oneRename, pair);
    Verify(plain, stamped, "the one-rename program");
    RenameAll(stamped, plain);
    const double u = TimeStart(bench.oneRenameUi, pair);
    Verify(plain, stamped, "the one-rename program with the window DLLs");
    RenameAll(stamped, plain);
    if (i < 0) continue;
    starts.seconds.push_back(p);
    starts.oneRename.push_back(o);
    starts.oneRenameUi.push_back(u);
  }
  return starts;
}

}  // namespace bench
