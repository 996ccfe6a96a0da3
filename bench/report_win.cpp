// The benchmark's report: runs every measurement, prints each one's figures, then one GOAL line
// for each goal with the figure and interval it was judged on. A goal on a ratio is met when the
// upper end of the ratio's interval is within it.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

#include "bench_win.h"
#include "declared_programs.h"

namespace bench {

struct Goal {
  std::string text;
  bool met;
};
std::vector<Goal> goals;  // printed at the end, in the order they were met or missed

void AddGoal(bool met, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  goals.push_back({buffer, met});
}

namespace {

// Wall time of the drop route against the baseline: a program that removes the stamp does
// nothing per path beyond the rename and the read of the item's facts, one that stamps also
// looks at its settings file for every path, about 4 % of a rename under Wine.
constexpr double kRemovingWallGoal = 1.03;
constexpr double kStampingWallGoal = 1.08;
// Calls per path beyond the baseline's: the settings file's facts for a program that stamps,
// and at most this much more for reading the items' facts.
constexpr double kCallsSlack = 0.05;
constexpr double kFlatGoal = 1.3;
constexpr double kAnswerGoalMs = 100;
constexpr double kMemoryGoal = 1.1;
constexpr double kCommandLineGoal = 1.2;

// The program CPU against the baseline's that no program may go above: the upper ends of the
// intervals measured on 2026-12-25 on the code that read each item's facts alone, 15 blocks of
// 10,000 paths under Wine 8.0 on this benchmark's two shared cores. A program not listed has no
// reference yet.
struct CpuReference {
  const wchar_t* program;
  double ratio;
};
constexpr CpuReference kCpuReferences[] = {
    {L"Dovrel", 0.571}, {L"Kestrin", 0.697}, {L"Ombrast", 0.625}};

// What a call costs elsewhere, estimated, not measured here (see README): on an NTFS volume a
// rename (the baseline's calls of a path together) 100 to 150 us and any other open or query 10
// to 30 us, many times that under an antivirus filter; on a network share a rename 1 to 3 round
// trips and each read of an item's facts one, the settings file beside the program staying local.
constexpr double kNtfsRenameUs[] = {100, 150};
constexpr double kNtfsCallUs[] = {10, 30};
constexpr double kShareRenameTrips[] = {1, 3};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

double PerPathUs(double seconds, std::size_t n) { return seconds * 1e6 / static_cast<double>(n); }

std::vector<double> Ratios(const std::vector<double>& over, const std::vector<double>& under) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < over.size() && i < under.size(); ++i) {
    ratios.push_back(over[i] / under[i]);
  }
  return ratios;
}

std::string Show(const Interval& i) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.3f [%.3f, %.3f]", i.median, i.low, i.high);
  return buffer;
}

std::optional<double> CpuReferenceOf(const std::wstring& program) {
  for (const CpuReference& reference : kCpuReferences) {
    if (program == reference.program && reference.ratio > 0) return reference.ratio;
  }
  return std::nullopt;
}

Bench ReadArguments(int argc, wchar_t** argv) {
  Bench bench;
  bench.root = argv[1];
  bench.stamp = argv[2];
  bench.runs = _wtoi(argv[3]);
  for (int i = 4; i < argc; ++i) {
    wchar_t* end = nullptr;
    const std::size_t n = std::wcstoull(argv[i], &end, 10);
    const int blocks = (end && *end == L':') ? _wtoi(end + 1) : 15;
    if (n == 0 || n % kPerFolder != 0 || blocks < 1) Fail("each N is a multiple of 100");
    bench.sizes.push_back({n, blocks});
  }
  for (const stamp::DeclaredProgram& declared : stamp::kDeclaredPrograms) {
    const std::wstring name = reinterpret_cast<const wchar_t*>(declared.name);
    // The bench files hold no capture time: such a program would stamp them as the modification
    // time's program does and list every one in a box. It is measured over files of its own.
    if (declared.dates == stamp::Dates::kCapture) {
      std::printf("%ls: not measured (its files need capture times)\n", name.c_str());
      continue;
    }
    bench.programs.push_back(
        {name, bench.root + L"\\app\\" + name + L".exe", L"", declared.stamps, false});
  }
  bench.baseline = {L"baseline", bench.root + L"\\tools\\bench_baseline.exe",
                    L" \".txt\" \"[" + bench.stamp + L"].txt\"", true, true};
  bench.oneRename = bench.root + L"\\tools\\bench_one_rename.exe";
  bench.oneRenameUi = bench.root + L"\\tools\\bench_one_rename_ui.exe";
  return bench;
}

// ---------------------------------------------------------------------------------------------

void ReportDropRoute(const Bench& bench, const std::vector<DropResult>& results) {
  std::printf(
      "\nDrop route: N files in folders of %zu dropped on the frame of a window started once,\n"
      "timed from the posted drop until the batch is done, against bench_baseline, a window\n"
      "that renames each dropped path with one MoveFileExW (stamping for the programs that\n"
      "stamp, removing for the others), dropped on the same way. Every drop starts from the\n"
      "same names, put back untimed after it; a block drops once on each target, every other\n"
      "block in the reverse order. Ratio: median over the blocks of the program's figure over\n"
      "the first baseline's in the same block, [bootstrap 95 %% interval]. wall = elapsed\n"
      "time; CPU = the program's own user + system time (GetProcessTimes). base2 = a second\n"
      "instance of the baseline, against the first: the noise floor.\n\n",
      kPerFolder);
  std::printf("%7s %-11s %6s %8s %9s  %-24s %-6s  %-24s %s\n", "N", "target", "blocks", "s",
              "us/path", "wall ratio", "goal", "CPU ratio", "goal");
  for (const DropResult& r : results) {
    const auto row = [&](const std::string& name, const TargetDrops& drops, const TargetDrops& base,
                         std::optional<double> wallGoal, std::optional<double> cpuGoal) {
      const Interval wall = Bootstrap(Ratios(drops.seconds, base.seconds));
      const Interval cpu = Bootstrap(Ratios(drops.cpuSeconds, base.cpuSeconds));
      char wallText[16] = "", cpuText[16] = "";
      if (wallGoal) std::snprintf(wallText, sizeof(wallText), "<=%.2f", *wallGoal);
      if (cpuGoal) std::snprintf(cpuText, sizeof(cpuText), "<=%.3f", *cpuGoal);
      const double seconds = Median(drops.seconds);
      std::printf("%7zu %-11s %6d %8.3f %9.1f  %-24s %-6s  %-24s %s\n", r.n, name.c_str(), r.blocks,
                  seconds, PerPathUs(seconds, r.n), Show(wall).c_str(), wallText, Show(cpu).c_str(),
                  cpuText);
      if (wallGoal) {
        AddGoal(wall.high <= *wallGoal,
                "drop route wall time at %zu paths, %s <= %.2fx the baseline: %s", r.n,
                name.c_str(), *wallGoal, Show(wall).c_str());
      }
      if (cpuGoal) {
        AddGoal(
            cpu.high <= *cpuGoal,
            "drop route program CPU at %zu paths, %s <= %.3fx the baseline's (the reference): %s",
            r.n, name.c_str(), *cpuGoal, Show(cpu).c_str());
      }
    };
    row("base stamp", r.baselineOn, r.baselineOn, std::nullopt, std::nullopt);
    row("base strip", r.baselineOff, r.baselineOff, std::nullopt, std::nullopt);
    for (std::size_t i = 0; i < bench.programs.size(); ++i) {
      const Target& program = bench.programs[i];
      row(Narrow(program.name), r.programs[i], program.stamps ? r.baselineOn : r.baselineOff,
          program.stamps ? kStampingWallGoal : kRemovingWallGoal, CpuReferenceOf(program.name));
      if (!CpuReferenceOf(program.name)) {
        std::printf("%7s %-11s (no CPU reference recorded for this program)\n", "",
                    Narrow(program.name).c_str());
      }
    }
    row("base2 stamp", r.secondOn, r.baselineOn, std::nullopt, std::nullopt);
    row("base2 strip", r.secondOff, r.baselineOff, std::nullopt, std::nullopt);
  }
  std::printf(
      "  base = the first baseline, stamping or removing (its own rows are 1 by definition);\n"
      "  base2 = the second, against the first. The program's CPU time under Wine counts in\n"
      "  ticks of 10 ms, a few per drop of 1,000 paths: its ratios settle from 10,000 paths.\n");

  if (results.size() < 2) return;
  std::printf(
      "\nTime per path across N (largest / smallest median per-path time; flat = <= %.1f):\n",
      kFlatGoal);
  const auto spread = [&](auto pick) {
    double low = 1e300, high = 0;
    for (const DropResult& r : results) {
      const double us = PerPathUs(Median(pick(r).seconds), r.n);
      low = std::min(low, us);
      high = std::max(high, us);
    }
    return high / low;
  };
  for (std::size_t i = 0; i < bench.programs.size(); ++i) {
    const double s =
        spread([&](const DropResult& r) -> const TargetDrops& { return r.programs[i]; });
    std::printf("  %-10s %.2f\n", Narrow(bench.programs[i].name).c_str(), s);
    AddGoal(s <= kFlatGoal, "drop route time per path flat across N, %s: %.2f <= %.1f",
            Narrow(bench.programs[i].name).c_str(), s, kFlatGoal);
  }
  std::printf("  %-10s %.2f  (for reference)\n", "baseline",
              spread([](const DropResult& r) -> const TargetDrops& { return r.baselineOn; }));
}

void ReportAnswers(const Bench& bench, const std::vector<DropResult>& results) {
  std::printf(
      "\nResponsiveness, in drops of their own after the timed ones: a thread of this program\n"
      "sends the form WM_NULL every 20 ms (SendMessageTimeoutW) from the posted drop until\n"
      "the batch is done and times each answer; a window that does not answer counts its\n"
      "whole stall. One drop a program and size.\n\n");
  std::printf("%7s %-10s %8s %10s %10s\n", "N", "program", "probes", "worst ms", "p99 ms");
  for (const DropResult& r : results) {
    for (std::size_t i = 0; i < bench.programs.size(); ++i) {
      const std::vector<double>& answers = r.programs[i].answers;
      const double worst =
          answers.empty() ? 0 : *std::max_element(answers.begin(), answers.end()) * 1e3;
      const std::string name = Narrow(bench.programs[i].name);
      std::printf("%7zu %-10s %8zu %10.1f %10.1f\n", r.n, name.c_str(), answers.size(), worst,
                  Percentile(answers, 0.99) * 1e3);
      AddGoal(!answers.empty() && worst <= kAnswerGoalMs,
              "the form answers within %.0f ms throughout a drop of %zu paths, %s: worst %.1f ms",
              kAnswerGoalMs, r.n, name.c_str(), worst);
    }
  }
}

void ReportMemory(const Bench& bench, const Started& started) {
  std::printf(
      "\nMemory of the drop route, read at the end of the drops of every size from the targets\n"
      "that ran them all (GetProcessMemoryInfo; under Wine the Linux resident set, Wine's own\n"
      "libraries included):\n\n");
  std::printf("  %-10s %14s %14s %14s\n", "target", "peak WS MiB", "WS MiB", "private MiB");
  const auto mib = [](SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
  const auto row = [&](const std::wstring& name, const Memory& m) {
    std::printf("  %-10s %14.1f %14.1f %14.1f\n", Narrow(name).c_str(), mib(m.peakWorkingSet),
                mib(m.workingSet), mib(m.privateBytes));
  };
  const Memory baseline = ReadMemory(started.first.process);
  row(L"baseline", baseline);
  row(L"baseline 2", ReadMemory(started.second.process));
  for (std::size_t i = 0; i < bench.programs.size(); ++i) {
    const Memory m = ReadMemory(started.programs[i].process);
    row(bench.programs[i].name, m);
    const double ratio = mib(m.peakWorkingSet) / mib(baseline.peakWorkingSet);
    std::printf("  %-10s peak / baseline's peak %.3f\n", "", ratio);
    AddGoal(ratio <= kMemoryGoal, "peak working set of %s within %.1fx the baseline's: %.3f",
            Narrow(bench.programs[i].name).c_str(), kMemoryGoal, ratio);
  }
}

void ReportCalls(const Bench& bench, const std::vector<Calls>& calls) {
  std::printf(
      "\nSystem calls per path on the drop route: ntdll's calls that reach a file, a folder or\n"
      "a name, and NtClose, traced by Wine's relay in each target alone, started for it; one\n"
      "process takes drops of %zu, %zu and %zu paths (whole folders of %zu). Per path = what\n"
      "the last drop calls beyond the one before, over its %zu more paths; per drop = the\n"
      "rest; beyond = per path beyond the baseline's (its one MoveFileExW). Traced:",
      kTraceWarmUp, kTraceFewer, kTraceMore, kPerFolder, kTraceMore - kTraceFewer);
  std::size_t column = 0;
  for (std::size_t i = 0; i < kTracedCallCount; ++i) {
    const std::size_t length = std::char_traits<char>::length(kTracedCalls[i]);
    if (column + length > 88) column = 0;
    std::printf("%s%s", column == 0 ? "\n  " : " ", kTracedCalls[i]);
    column += length + 1;
  }
  std::printf("\n\n%-10s %9s %9s %7s %7s  %s\n", "target", "per path", "per drop", "beyond", "goal",
              "per path, by call");
  const Calls& baseline = calls.front();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Calls& c = calls[i];
    const double beyond = c.perPathTotal - baseline.perPathTotal;
    char goal[16] = "";
    if (i > 0) {
      const double allowed = (bench.programs[i - 1].stamps ? 1 : 0) + kCallsSlack;
      std::snprintf(goal, sizeof(goal), "<=%.2f", allowed);
      AddGoal(beyond <= allowed + 1e-9,
              "system calls per path of %s within the baseline's + %.2f: %+.2f",
              Narrow(c.name).c_str(), allowed, beyond);
    }
    std::printf("%-10s %9.2f %9.2f %+7.2f %7s ", Narrow(c.name).c_str(), c.perPathTotal, c.perDrop,
                beyond, goal);
    for (const auto& [name, count] : c.perPath) std::printf(" %s %.2f", name.c_str(), count);
    std::printf("\n");
  }

  std::printf(
      "\nEstimated drop-route ratio elsewhere, from the calls beyond the baseline's and a cost a\n"
      "call (estimates, not measured here): on an NTFS volume a rename %.0f-%.0f us, any other\n"
      "open or query %.0f-%.0f us (far more under an antivirus filter); on a network share a\n"
      "rename %.0f-%.0f round trips and each read of an item's facts one, the settings file\n"
      "beside the program staying local (one of a stamping program's calls beyond).\n\n",
      kNtfsRenameUs[0], kNtfsRenameUs[1], kNtfsCallUs[0], kNtfsCallUs[1], kShareRenameTrips[0],
      kShareRenameTrips[1]);
  std::printf("  %-10s %7s %18s %18s\n", "program", "beyond", "NTFS", "network share");
  for (std::size_t i = 1; i < calls.size(); ++i) {
    const double beyond = std::max(0.0, calls[i].perPathTotal - baseline.perPathTotal);
    const double itemReads = std::max(0.0, beyond - (bench.programs[i - 1].stamps ? 1 : 0));
    std::printf("  %-10s %+7.2f %8.2f - %-7.2f %8.2f - %-7.2f\n", Narrow(calls[i].name).c_str(),
                beyond, 1 + beyond * kNtfsCallUs[0] / kNtfsRenameUs[1],
                1 + beyond * kNtfsCallUs[1] / kNtfsRenameUs[0],
                1 + itemReads / kShareRenameTrips[1], 1 + itemReads / kShareRenameTrips[0]);
  }
}

void ReportCommandLine(const Starts& starts, int runs) {
  const Interval ratio = Bootstrap(Ratios(starts.seconds, starts.oneRename));
  std::printf(
      "\nCommand-line route: process start to exit with one path, %d starts each, in turn;\n"
      "ratio = median of each start's time over the one-rename program's start next to it.\n\n",
      runs);
  const auto line = [](const char* label, const std::vector<double>& seconds) {
    std::printf("  %-34s median %8.1f ms   min %8.1f ms\n", label, Median(seconds) * 1e3,
                *std::min_element(seconds.begin(), seconds.end()) * 1e3);
  };
  const std::string program = Narrow(starts.program) + " \"path\"";
  line(program.c_str(), starts.seconds);
  line("one-rename program \"old\" \"new\"", starts.oneRename);
  line("one-rename + window DLLs", starts.oneRenameUi);
  std::printf("  ratio %s\n", Show(ratio).c_str());
  std::printf("  loading the window DLLs at a start (one-rename + DLLs - one-rename): %.1f ms\n",
              (Median(starts.oneRenameUi) - Median(starts.oneRename)) * 1e3);
  AddGoal(ratio.high <= kCommandLineGoal,
          "command line of %s within %.1fx the one-rename program: %s",
          Narrow(starts.program).c_str(), kCommandLineGoal, Show(ratio).c_str());
}

}  // namespace

}  // namespace bench

int wmain(int argc, wchar_t** argv) {
  using namespace bench;
  if (argc < 5) {
    std::printf("usage: bench_driver ROOT STAMP RUNS N[:BLOCKS]...\n");
    return 2;
  }
  const Bench bench = ReadArguments(argc, argv);
  Started started = StartTargets(bench);
  std::vector<DropResult> results;
  for (const Size& size : bench.sizes) results.push_back(MeasureDropRoute(bench, started, size));
  ReportDropRoute(bench, results);
  ReportAnswers(bench, results);
  ReportMemory(bench, started);
  ReportTakeBackRecord(bench);
  Close(started.first);
  Close(started.second);
  for (Running& program : started.programs) Close(program);
  std::fflush(stdout);

  ReportCalls(bench, MeasureCalls(bench));
  std::fflush(stdout);
  ReportCommandLine(MeasureCommandLine(bench), bench.runs);

  std::printf("\n");
  for (const Goal& goal : goals)
    std::printf("GOAL %-6s %s\n", Verdict(goal.met), goal.text.c_str());
  return 0;
}
