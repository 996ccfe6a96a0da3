// The report of what is counted once a run: peak memory, system calls per path with their cost
// elsewhere, and the command line's start against the one-rename program.
#include <algorithm>
#include <cstdio>
#include <string>

#include "report_win.h"

namespace bench {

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
  // The programs of photos took only the photos' drops, as the read baselines did; the reference
  // took those and the bench files': shown against both, without a goal.
  const double read = started.readBaselines.empty() ? 0 : CountsOf(started.readOn).peakResident;
  if (read > 0) std::printf("  %-12s %14.1f\n", "read base", mib(read));
  for (std::size_t i = 0; i < bench.photoPrograms.size(); ++i) {
    const double peak = CountsOf(started.photoPrograms[i]).peakResident;
    std::printf("  %-12s %14.1f %10.3f  (against %s; %.3f against the read baseline)\n",
                Narrow(bench.photoPrograms[i].name).c_str(), mib(peak),
                peak / CountsOf(started.programs[bench.reference]).peakResident,
                Narrow(bench.programs[bench.reference].name).c_str(), read > 0 ? peak / read : 0);
  }
}

namespace {

// A few a folder of 100 paths.
constexpr double kOtherSlack = 0.10;

// The calls beside the system calls, a path, from the same traces: a program of photos makes none
// beyond the baseline's but the settings look's tick.
void ReportOtherCalls(const Bench& bench, const std::vector<Calls>& calls) {
  std::printf(
      "\nBeside the system calls, a path (the same traces): heap allocations (ntdll's\n"
      "RtlAllocateHeap and RtlReAllocateHeap, the system's own included: a MoveFileExW allocates\n"
      "once), reads of the wall clock and of the tick count, and time conversions; the last "
      "drop's\n"
      "beyond the one before, over its paths. Traced:");
  std::size_t column = 0;
  for (std::size_t i = 0; i < kOtherCallCount; ++i) {
    const std::size_t length = std::char_traits<char>::length(kOtherCalls[i].name);
    if (column + length > 88) column = 0;
    std::printf("%s%s", column == 0 ? "\n  " : " ", kOtherCalls[i].name);
    column += length + 1;
  }
  std::printf(
      "\nA program that stamps the current time reads the clock for each path; the settings look\n"
      "of a drop reads the tick count for each path, to hold a look for 50 ms. Goal for a program\n"
      "of photos: no allocation, wall-clock read or time conversion a JPEG beyond the "
      "baseline's.\n\n");
  std::printf("%-10s %-6s %7s %7s %7s %7s  %s\n", "target", "files", "alloc", "clock", "tick",
              "convert", "a path, by call");
  const Calls& baseline = calls.front();
  const std::size_t overFiles = 1 + bench.programs.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Calls& c = calls[i];
    std::printf("%-10s %-6s %7.2f %7.2f %7.2f %7.2f ", Narrow(c.name).c_str(),
                c.photos ? "photos" : "files", c.other[OtherCall::kAllocation],
                c.other[OtherCall::kClock], c.other[OtherCall::kTick],
                c.other[OtherCall::kConversion]);
    for (const auto& [name, count] : c.otherPerPath) std::printf(" %s %.2f", name.c_str(), count);
    std::printf("\n");
    if (i <= overFiles) continue;  // the programs of photos follow the reference
    const auto beyond = [&](OtherCall::Kind kind) { return c.other[kind] - baseline.other[kind]; };
    AddGoal(beyond(OtherCall::kAllocation) <= kOtherSlack + 1e-9 &&
                beyond(OtherCall::kClock) <= kOtherSlack + 1e-9 &&
                beyond(OtherCall::kConversion) <= kOtherSlack + 1e-9,
            "no allocation, wall-clock read or time conversion a JPEG of %s beyond the "
            "baseline's (+%.2f each at most): %+.2f, %+.2f, %+.2f",
            Narrow(c.name).c_str(), kOtherSlack, beyond(OtherCall::kAllocation),
            beyond(OtherCall::kClock), beyond(OtherCall::kConversion));
  }
}

}  // namespace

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
      const double allowed = kCallsSlack;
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
      "rename %.0f-%.0f round trips and each read of an item's facts one.\n\n",
      kNtfsRenameUs[0], kNtfsRenameUs[1], kNtfsCallUs[0], kNtfsCallUs[1], kShareRenameTrips[0],
      kShareRenameTrips[1]);
  std::printf("  %-10s %7s %18s %18s\n", "program", "beyond", "NTFS", "network share");
  for (std::size_t i = 1; i < overFiles; ++i) {
    const double beyond = std::max(0.0, calls[i].perPathTotal - baseline.perPathTotal);
    const double itemReads = beyond;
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
  ReportOtherCalls(bench, calls);
}

void ReportStarts(const StartResults& starts, int runs) {
  std::printf(
      "\nStarts, %d of each, in turn. Command line: process start to exit with one path (a\n"
      "photo for a program of capture times), against the one-rename program's start next to\n"
      "it. Window: process start without paths until its window is shown and idle, against\n"
      "bench_baseline's (a window that loads and sets up comctl32 and shell32, nothing else)\n"
      "next to it. Ratio = median of each start's time over its yardstick's; noise floor =\n"
      "each yardstick start over the one before it.\n\n",
      runs);
  std::printf("  %-10s %-12s %9s %9s  %-22s %-6s %-22s\n", "program", "start", "median ms",
              "yard ms", "ratio", "goal", "noise floor");
  const auto rows = [&](const std::vector<Starts>& kind, const char* label, double goal) {
    for (const Starts& s : kind) {
      const Interval ratio = Bootstrap(Ratios(s.seconds, s.yardstick));
      std::vector<double> again(s.yardstick.begin() + (s.yardstick.empty() ? 0 : 1),
                                s.yardstick.end());
      const Interval noise = Bootstrap(Ratios(again, s.yardstick));
      std::printf("  %-10s %-12s %9.1f %9.1f  %-22s <=%.2f %-22s\n", Narrow(s.program).c_str(),
                  label, Median(s.seconds) * 1e3, Median(s.yardstick) * 1e3, Show(ratio).c_str(),
                  goal, Show(noise).c_str());
      AddRatioGoal(ratio, goal, noise, "%s of %s within %.2fx its yardstick's (%zu pairs)", label,
                   Narrow(s.program).c_str(), goal, s.seconds.size());
    }
  };
  rows(starts.commandLine, "command line", kCommandLineGoal);
  rows(starts.window, "window shown", kWindowGoal);
  if (!starts.commandLine.empty()) {
    std::printf("  loading the window DLLs at a start (one-rename + DLLs - one-rename): %.1f ms\n",
                (Median(starts.oneRenameUi) - Median(starts.commandLine.front().yardstick)) * 1e3);
  }
}

}  // namespace bench
