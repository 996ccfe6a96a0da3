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

// The goals of a program by its kind (the build's programs.txt): wall time of the drop route,
// from the posted drop to the last rename, against the baseline doing the same. A program that
// removes the stamp does nothing per path beyond the rename and the read of the item's facts;
// one that stamps also looks at its settings file for every path. A kind without an entry has
// no wall goal.
struct KindGoal {
  bool stamps;
  double wall;
};
constexpr KindGoal kKindGoals[] = {{true, 1.10}, {false, 1.05}};
// Every program's CPU per drop against the baseline's, from where the CPU is judged: /proc
// counts in ticks of 10 ms, a few per drop of 1,000 paths.
constexpr double kCpuGoal = 1.15;
constexpr std::size_t kCpuFromPaths = 10000;
// From the posted drop to the first rename, beyond the baseline's (which renames at once): the
// batch's work before its first rename.
constexpr double kFirstRenamePerPathUs = 1;
constexpr double kFirstRenameFixedMs = 5;
// Calls per path beyond the baseline's: the settings file's facts for a program that stamps,
// and at most this much more for reading the items' facts.
constexpr double kCallsSlack = 0.05;
constexpr double kFlatGoal = 1.3;
constexpr double kAnswerGoalMs = 100;
constexpr double kMemoryGoal = 1.10;
constexpr double kCommandLineGoal = 1.04;

// The programs measured over photos, by their dates (the build's programs.txt): each against the
// program that stamps the modification time, dropped on the same photos in blocks of their own.
// Wall time to the last rename and CPU, each the interval's upper end; system calls a path beyond
// the reference's, for a JPEG (open, one read, close) and for any format.
struct PhotoGoal {
  stamp::Dates dates;
  double wall, cpu;
  double callsJpeg, callsAnyFormat;
};
constexpr PhotoGoal kPhotoGoals[] = {{stamp::Dates::kCapture, 1.3, 1.3, 3, 5}};
constexpr stamp::Dates kPhotoReference = stamp::Dates::kModified;

const PhotoGoal* PhotoGoalOf(stamp::Dates dates) {
  for (const PhotoGoal& goal : kPhotoGoals) {
    if (goal.dates == dates) return &goal;
  }
  return nullptr;
}

stamp::Dates DatesOf(const Target& program) {
  for (const stamp::DeclaredProgram& declared : stamp::kDeclaredPrograms) {
    if (program.name == reinterpret_cast<const wchar_t*>(declared.name)) return declared.dates;
  }
  return stamp::Dates::kNone;
}

std::optional<double> WallGoalOf(const Target& program) {
  for (const KindGoal& goal : kKindGoals) {
    if (goal.stamps == program.stamps) return goal.wall;
  }
  return std::nullopt;
}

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

Bench ReadArguments(int argc, wchar_t** argv) {
  Bench bench;
  bench.root = argv[1];
  bench.stamp = argv[2];
  const std::wstring taken = argv[3];
  bench.runs = _wtoi(argv[4]);
  for (int i = 5; i < argc; ++i) {
    wchar_t* end = nullptr;
    const std::size_t n = std::wcstoull(argv[i], &end, 10);
    const int blocks = (end && *end == L':') ? _wtoi(end + 1) : 15;
    if (n == 0 || n % kPerFolder != 0 || blocks < 1) Fail("each N is a multiple of 100");
    bench.sizes.push_back({n, blocks});
  }
  bool reference = false;
  for (const stamp::DeclaredProgram& declared : stamp::kDeclaredPrograms) {
    const std::wstring name = reinterpret_cast<const wchar_t*>(declared.name);
    const Target target{
        name, bench.root + L"\\app\\" + name + L".exe", L"", declared.stamps, false, bench.stamp};
    // The empty bench files hold no capture time: such a program would stamp them as the
    // modification time's program does and list every one in a box. It takes photos instead.
    if (PhotoGoalOf(declared.dates)) {
      bench.photoPrograms.push_back(target);
      bench.photoPrograms.back().fileStamp = taken;
      continue;
    }
    if (declared.dates == kPhotoReference && !reference) {
      reference = true;
      bench.reference = bench.programs.size();
    }
    bench.programs.push_back(target);
  }
  if (!bench.photoPrograms.empty() && !reference) {
    Fail("the programs of photos are measured against one that stamps the modification time");
  }
  bench.baseline = {L"baseline",
                    bench.root + L"\\tools\\bench_baseline.exe",
                    L" \".txt\" \"[" + bench.stamp + L"].txt\"",
                    true,
                    true,
                    bench.stamp};
  bench.spin = bench.root + L"\\tools\\bench_spin.exe";
  bench.oneRename = bench.root + L"\\tools\\bench_one_rename.exe";
  bench.oneRenameUi = bench.root + L"\\tools\\bench_one_rename_ui.exe";
  return bench;
}

// ---------------------------------------------------------------------------------------------

void ReportDropRoute(const Bench& bench, const std::vector<DropResult>& results) {
  std::printf(
      "\nDrop route: N files in folders of %zu dropped on the frame of a window started once,\n"
      "against bench_baseline, a window that renames each dropped path with one MoveFileExW\n"
      "(stamping for the programs that stamp, removing for the others), dropped on the same\n"
      "way. Four baseline instances, each dropped on once a block as each program is. Every\n"
      "drop starts from the same names, put back untimed after it; a block drops once on each\n"
      "target, every other block in the reverse order. Its block is freed by this program once\n"
      "the batch is done. Ratio: median over the blocks of the program's figure over the first\n"
      "baseline's in the same block, [bootstrap 95 %% interval].\n"
      "  last = from the posted drop to the last rename the file system reported\n"
      "         (ReadDirectoryChangesW on each folder of the drop; under Wine the kernel's\n"
      "         inotify);\n"
      "  end  = to the batch's end (its progress bar gone, the window idle);\n"
      "  1st  = median ms to the first rename reported;\n"
      "  CPU  = the target's user + system time from before the drop to the batch's end, read\n"
      "         where the kernel counts it (see the calibration above);\n"
      "  srv  = median CPU of the wineserver meanwhile, which serves every target: not counted.\n"
      "  base2 = a second instance of the baseline, against the first: the noise floor.\n\n",
      kPerFolder);
  std::printf("%7s %-11s %3s %8s %7s %8s  %-22s %-6s %-22s\n", "N", "target", "blk", "last s",
              "us/path", "1st ms", "wall ratio, last", "goal", "wall ratio, end");
  const auto ratioOf = [](const std::vector<double>& over, const std::vector<double>& under) {
    return Bootstrap(Ratios(over, under));
  };
  for (const DropResult& r : results) {
    const auto row = [&](const std::string& name, const TargetDrops& drops, const TargetDrops& base,
                         std::optional<double> wallGoal) {
      const Interval last = ratioOf(drops.toLast, base.toLast);
      const Interval end = ratioOf(drops.seconds, base.seconds);
      char goal[16] = "";
      if (wallGoal) std::snprintf(goal, sizeof(goal), "<=%.2f", *wallGoal);
      const double seconds = Median(drops.toLast);
      std::printf("%7zu %-11s %3d %8.3f %7.1f %8.1f  %-22s %-6s %-22s\n", r.n, name.c_str(),
                  r.blocks, seconds, PerPathUs(seconds, r.n), Median(drops.toFirst) * 1e3,
                  Show(last).c_str(), goal, Show(end).c_str());
      if (wallGoal) {
        AddGoal(last.high <= *wallGoal,
                "drop route wall time to the last rename at %zu paths, %s <= %.2fx the baseline: "
                "%s",
                r.n, name.c_str(), *wallGoal, Show(last).c_str());
      }
    };
    row("base stamp", r.baselineOn, r.baselineOn, std::nullopt);
    row("base strip", r.baselineOff, r.baselineOff, std::nullopt);
    for (std::size_t i = 0; i < bench.programs.size(); ++i) {
      const Target& program = bench.programs[i];
      row(Narrow(program.name), r.programs[i], program.stamps ? r.baselineOn : r.baselineOff,
          WallGoalOf(program));
    }
    row("base2 stamp", r.secondOn, r.baselineOn, std::nullopt);
    row("base2 strip", r.secondOff, r.baselineOff, std::nullopt);
  }

  std::printf("\n%7s %-11s %9s %9s  %-22s %-6s\n", "N", "target", "CPU s", "srv s", "CPU ratio",
              "goal");
  for (const DropResult& r : results) {
    const bool judged = r.n >= kCpuFromPaths;
    const auto row = [&](const std::string& name, const TargetDrops& drops, const TargetDrops& base,
                         bool program) {
      const Interval cpu = ratioOf(drops.cpuSeconds, base.cpuSeconds);
      char goal[16] = "";
      if (program && judged) std::snprintf(goal, sizeof(goal), "<=%.2f", kCpuGoal);
      std::printf("%7zu %-11s %9.3f %9.3f  %-22s %-6s\n", r.n, name.c_str(),
                  Median(drops.cpuSeconds), Median(drops.serverSeconds), Show(cpu).c_str(), goal);
      if (program && judged) {
        AddGoal(cpu.high <= kCpuGoal,
                "drop route CPU of the program at %zu paths, %s <= %.2fx the baseline's: %s", r.n,
                name.c_str(), kCpuGoal, Show(cpu).c_str());
      }
    };
    row("base stamp", r.baselineOn, r.baselineOn, false);
    row("base strip", r.baselineOff, r.baselineOff, false);
    for (std::size_t i = 0; i < bench.programs.size(); ++i) {
      const Target& program = bench.programs[i];
      row(Narrow(program.name), r.programs[i], program.stamps ? r.baselineOn : r.baselineOff, true);
    }
    row("base2 stamp", r.secondOn, r.baselineOn, false);
    row("base2 strip", r.secondOff, r.baselineOff, false);
  }
  std::printf(
      "  /proc counts CPU in ticks of 10 ms, a few per drop of 1,000 paths: the CPU goal is\n"
      "  judged from %zu paths.\n",
      kCpuFromPaths);

  std::printf(
      "\nBefore the first rename, beyond the baseline's time to its first (which renames at\n"
      "once): goal <= %.0f us a path + %.0f ms.\n\n",
      kFirstRenamePerPathUs, kFirstRenameFixedMs);
  for (const DropResult& r : results) {
    for (std::size_t i = 0; i < bench.programs.size(); ++i) {
      const Target& program = bench.programs[i];
      const TargetDrops& base = program.stamps ? r.baselineOn : r.baselineOff;
      const double beyondMs = (Median(r.programs[i].toFirst) - Median(base.toFirst)) * 1e3;
      const double goalMs =
          kFirstRenamePerPathUs * static_cast<double>(r.n) / 1e3 + kFirstRenameFixedMs;
      std::printf("%7zu %-11s %8.1f ms  (goal <= %.1f ms)\n", r.n, Narrow(program.name).c_str(),
                  beyondMs, goalMs);
      AddGoal(beyondMs <= goalMs,
              "drop to first rename at %zu paths, %s: %.1f ms beyond the baseline's <= %.1f ms",
              r.n, Narrow(program.name).c_str(), beyondMs, goalMs);
    }
  }

  if (results.size() < 2) return;
  std::printf(
      "\nTime per path across N, to the last rename (largest / smallest median per-path time;\n"
      "flat = <= %.1f):\n",
      kFlatGoal);
  const auto spread = [&](auto pick) {
    double low = 1e300, high = 0;
    for (const DropResult& r : results) {
      const double us = PerPathUs(Median(pick(r).toLast), r.n);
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

void ReportPhotos(const Bench& bench, const std::vector<DropResult>& results) {
  if (bench.photoPrograms.empty()) return;
  const std::string reference = Narrow(bench.programs[bench.reference].name);
  std::printf(
      "\nDrop route over photos: N small JPEGs in folders of %zu, each with an Exif\n"
      "DateTimeOriginal (one time, apart from their one modification time), dropped on the\n"
      "programs that stamp a capture time and on %s, which stamps the modification time,\n"
      "started once and dropped on as above, in blocks of their own (every other one reversed).\n"
      "Ratio: median over the blocks of the program's figure over %s's in the same block,\n"
      "[bootstrap 95 %% interval]; last and CPU as above. Photos up to %zu paths.\n\n",
      kPerFolder, reference.c_str(), reference.c_str(), kPhotosUpTo);
  std::printf("%7s %-11s %3s %8s %7s %8s  %-22s %-22s %-6s\n", "N", "target", "blk", "last s",
              "us/path", "CPU s", "wall ratio, last", "CPU ratio", "goal");
  for (const DropResult& r : results) {
    if (!r.photos) continue;
    const auto row = [&](const std::string& name, const TargetDrops& drops, const PhotoGoal* goal) {
      const Interval last = Bootstrap(Ratios(drops.toLast, r.reference.toLast));
      const Interval cpu = Bootstrap(Ratios(drops.cpuSeconds, r.reference.cpuSeconds));
      const bool judgedCpu = r.n >= kCpuFromPaths;
      char shown[16] = "";
      if (goal) std::snprintf(shown, sizeof(shown), "<=%.2f", goal->wall);
      const double seconds = Median(drops.toLast);
      std::printf("%7zu %-11s %3d %8.3f %7.1f %8.3f  %-22s %-22s %-6s\n", r.n, name.c_str(),
                  r.blocks, seconds, PerPathUs(seconds, r.n), Median(drops.cpuSeconds),
                  Show(last).c_str(), Show(cpu).c_str(), shown);
      if (!goal) return;
      AddGoal(last.high <= goal->wall,
              "drop route over photos, wall time to the last rename at %zu paths, %s <= %.2fx %s: "
              "%s",
              r.n, name.c_str(), goal->wall, reference.c_str(), Show(last).c_str());
      if (judgedCpu) {
        AddGoal(cpu.high <= goal->cpu,
                "drop route over photos, CPU of the program at %zu paths, %s <= %.2fx %s's: %s",
                r.n, name.c_str(), goal->cpu, reference.c_str(), Show(cpu).c_str());
      }
    };
    row(reference, r.reference, nullptr);
    for (std::size_t i = 0; i < bench.photoPrograms.size(); ++i) {
      const stamp::Dates dates = DatesOf(bench.photoPrograms[i]);
      row(Narrow(bench.photoPrograms[i].name), r.photoPrograms[i], PhotoGoalOf(dates));
    }
  }
  std::printf("  The CPU goal is judged from %zu paths, as above.\n", kCpuFromPaths);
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
      "\nMemory of the drop route: each target's peak resident size over all its drops, every\n"
      "size's included, read where the kernel counts it (under Wine VmHWM of its Unix process,\n"
      "Wine's own libraries included), against the baseline instance that took the same drops\n"
      "(stamping or removing, as the program does; one a block each, their blocks freed):\n\n");
  std::printf("  %-12s %14s %10s  %s\n", "target", "peak MiB", "ratio", "goal");
  const auto mib = [](double bytes) { return bytes / (1024.0 * 1024.0); };
  const double on = CountsOf(started.baseOn).peakResident;
  const double off = CountsOf(started.baseOff).peakResident;
  std::printf("  %-12s %14.1f\n", "base stamp", mib(on));
  std::printf("  %-12s %14.1f\n", "base strip", mib(off));
  std::printf("  %-12s %14.1f %10.3f\n", "base2 stamp",
              mib(CountsOf(started.secondOn).peakResident),
              CountsOf(started.secondOn).peakResident / on);
  std::printf("  %-12s %14.1f %10.3f\n", "base2 strip",
              mib(CountsOf(started.secondOff).peakResident),
              CountsOf(started.secondOff).peakResident / off);
  for (std::size_t i = 0; i < bench.programs.size(); ++i) {
    const double peak = CountsOf(started.programs[i]).peakResident;
    const double ratio = peak / (bench.programs[i].stamps ? on : off);
    std::printf("  %-12s %14.1f %10.3f  <=%.2f\n", Narrow(bench.programs[i].name).c_str(),
                mib(peak), ratio, kMemoryGoal);
    AddGoal(ratio <= kMemoryGoal, "peak resident size of %s within %.2fx the baseline's: %.3f",
            Narrow(bench.programs[i].name).c_str(), kMemoryGoal, ratio);
  }
  // The programs of photos took only the photos' drops; the reference took those and the
  // bench files': shown against it, without a goal.
  for (std::size_t i = 0; i < bench.photoPrograms.size(); ++i) {
    const double peak = CountsOf(started.photoPrograms[i]).peakResident;
    std::printf("  %-12s %14.1f %10.3f  (against %s)\n",
                Narrow(bench.photoPrograms[i].name).c_str(), mib(peak),
                peak / CountsOf(started.programs[bench.reference]).peakResident,
                Narrow(bench.programs[bench.reference].name).c_str());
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
  const std::size_t overFiles = 1 + bench.programs.size();  // the rest were traced over photos
  for (std::size_t i = 0; i < overFiles; ++i) {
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
  for (std::size_t i = 1; i < overFiles; ++i) {
    const double beyond = std::max(0.0, calls[i].perPathTotal - baseline.perPathTotal);
    const double itemReads = std::max(0.0, beyond - (bench.programs[i - 1].stamps ? 1 : 0));
    std::printf("  %-10s %+7.2f %8.2f - %-7.2f %8.2f - %-7.2f\n", Narrow(calls[i].name).c_str(),
                beyond, 1 + beyond * kNtfsCallUs[0] / kNtfsRenameUs[1],
                1 + beyond * kNtfsCallUs[1] / kNtfsRenameUs[0],
                1 + itemReads / kShareRenameTrips[1], 1 + itemReads / kShareRenameTrips[0]);
  }

  if (calls.size() <= overFiles) return;
  const Calls& reference = calls[overFiles];
  std::printf(
      "\nSystem calls per path over photos (traced as above, %zu-byte JPEGs), against %s over\n"
      "the same photos; read = bytes a path from the trace: each NtReadFile's length asked,\n"
      "capped at the file's size (Wine's relay shows the length asked, not the length read).\n"
      "Goal: %s's calls + the entry's JPEG allowance; any other format has its own allowance,\n"
      "not measured here (the bench makes JPEGs only).\n\n",
      reference.fileBytes, Narrow(reference.name).c_str(), Narrow(reference.name).c_str());
  std::printf("%-10s %9s %9s %7s %7s %9s  %s\n", "target", "per path", "per drop", "beyond", "goal",
              "read B", "per path, by call");
  for (std::size_t i = overFiles; i < calls.size(); ++i) {
    const Calls& c = calls[i];
    const double beyond = c.perPathTotal - reference.perPathTotal;
    char shown[32] = "";
    if (i > overFiles) {
      const PhotoGoal* goal = PhotoGoalOf(DatesOf(bench.photoPrograms[i - overFiles - 1]));
      if (goal) {
        std::snprintf(shown, sizeof(shown), "<=%.0f", goal->callsJpeg);
        AddGoal(beyond <= goal->callsJpeg + 1e-9,
                "system calls per JPEG of %s within %s's + %.0f (any format + %.0f): %+.2f",
                Narrow(c.name).c_str(), Narrow(reference.name).c_str(), goal->callsJpeg,
                goal->callsAnyFormat, beyond);
      }
    }
    std::printf("%-10s %9.2f %9.2f %+7.2f %7s %9.1f ", Narrow(c.name).c_str(), c.perPathTotal,
                c.perDrop, beyond, shown, c.readBytesPerPath);
    for (const auto& [name, count] : c.perPath) std::printf(" %s %.2f", name.c_str(), count);
    std::printf("\n");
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
          "command line of %s within %.2fx the one-rename program: %s",
          Narrow(starts.program).c_str(), kCommandLineGoal, Show(ratio).c_str());
}

}  // namespace

}  // namespace bench

int wmain(int argc, wchar_t** argv) {
  using namespace bench;
  if (argc < 6) {
    std::printf("usage: bench_driver ROOT STAMP TAKEN RUNS N[:BLOCKS]...\n");
    return 2;
  }
  const Bench bench = ReadArguments(argc, argv);
  const Calibration calibration = Calibrate(bench.spin);
  PrintCalibration(calibration);
  AddGoal(calibration.met,
          "the CPU counts read a target that spun %.3f s as %.3f s (within %.0f %%) and one that "
          "spun nothing as %.3f s",
          calibration.spunSeconds, calibration.readSeconds, kCalibrationTolerance * 100,
          calibration.idleSeconds);
  std::printf("\n");
  std::fflush(stdout);
  Started started = StartTargets(bench);
  std::vector<DropResult> results;
  for (const Size& size : bench.sizes) results.push_back(MeasureDropRoute(bench, started, size));
  ReportDropRoute(bench, results);
  ReportPhotos(bench, results);
  ReportAnswers(bench, results);
  ReportMemory(bench, started);
  ReportTakeBackRecord(bench);
  for (Running* base : {&started.baseOn, &started.baseOff, &started.secondOn, &started.secondOff}) {
    Close(*base);
  }
  for (Running& program : started.programs) Close(program);
  for (Running& program : started.photoPrograms) Close(program);
  std::fflush(stdout);

  ReportCalls(bench, MeasureCalls(bench));
  std::fflush(stdout);
  ReportCommandLine(MeasureCommandLine(bench), bench.runs);

  std::printf("\n");
  for (const Goal& goal : goals)
    std::printf("GOAL %-6s %s\n", Verdict(goal.met), goal.text.c_str());
  return 0;
}
