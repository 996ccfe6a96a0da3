// The report of the drop route: wall and CPU against the baselines, before the first rename,
// time per path across N, the photos against the read baseline, and how the windows answer.
#include <algorithm>
#include <cstdio>

#include "report_win.h"

namespace bench {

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
      const TargetDrops& second = &base == &r.baselineOn ? r.secondOn : r.secondOff;
      const Interval last = ratioOf(drops.toLast, base.toLast);
      const Interval end = ratioOf(drops.seconds, base.seconds);
      char goal[16] = "";
      if (wallGoal) std::snprintf(goal, sizeof(goal), "<=%.2f", *wallGoal);
      const double seconds = Median(drops.toLast);
      std::printf("%7zu %-11s %3d %8.3f %7.1f %8.1f  %-22s %-6s %-22s\n", r.n, name.c_str(),
                  r.blocks, seconds, PerPathUs(seconds, r.n), Median(drops.toFirst) * 1e3,
                  Show(last).c_str(), goal, Show(end).c_str());
      if (wallGoal) {
        AddRatioGoal(last, *wallGoal, ratioOf(second.toLast, base.toLast),
                     "drop route wall time to the last rename at %zu paths, %s <= %.2fx the "
                     "baseline",
                     r.n, name.c_str(), *wallGoal);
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
        const TargetDrops& second = &base == &r.baselineOn ? r.secondOn : r.secondOff;
        AddRatioGoal(cpu, kCpuGoal, ratioOf(second.cpuSeconds, base.cpuSeconds),
                     "drop route CPU of the program at %zu paths, %s <= %.2fx the baseline's", r.n,
                     name.c_str(), kCpuGoal);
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
      "\nDrop route over photos: N files in folders of %zu, each with an Exif DateTimeOriginal\n"
      "(a HEIC's and an MP4's their own; their times apart from the files' one modification\n"
      "time), dropped on the programs that stamp a capture time, on the read baseline (a window\n"
      "that opens each dropped file, reads its first 64 KiB once, closes it and renames it with\n"
      "one MoveFileExW), on a second read baseline (read base2: the noise floor) and on %s,\n"
      "which stamps the modification time; started once and dropped on as above, in blocks of\n"
      "their own (every other one reversed). Ratio: median over the blocks of the target's\n"
      "figure over the read baseline's in the same block, [bootstrap 95 %% interval]; last and\n"
      "CPU as above. Photos up to %zu paths; the sets:\n",
      kPerFolder, reference.c_str(), kPhotosUpTo);
  for (const PhotoSet& set : kPhotoSets) std::printf("  %ls: %s\n", set.prefix, set.what);
  std::printf("\n%7s %-3s %-11s %3s %8s %7s %8s  %-22s %-22s %-6s\n", "N", "set", "target", "blk",
              "last s", "us/path", "CPU s", "wall ratio, last", "CPU ratio", "goal");
  for (const DropResult& r : results) {
    for (const PhotoDrops& set : r.photoSets) {
      const auto ratios = [&](const TargetDrops& drops) {
        return std::pair{Bootstrap(Ratios(drops.toLast, set.readBase.toLast)),
                         Bootstrap(Ratios(drops.cpuSeconds, set.readBase.cpuSeconds))};
      };
      const auto [noiseWall, noiseCpu] = ratios(set.readBase2);
      const auto row = [&](const std::string& name, const TargetDrops& drops,
                           const PhotoGoal* goal) {
        const auto [last, cpu] = ratios(drops);
        char shown[16] = "";
        if (goal) std::snprintf(shown, sizeof(shown), "<=%.2f", goal->wall);
        const double seconds = Median(drops.toLast);
        std::printf("%7zu %-3ls %-11s %3d %8.3f %7.1f %8.3f  %-22s %-22s %-6s\n", r.n,
                    set.set->prefix, name.c_str(), r.blocks, seconds, PerPathUs(seconds, r.n),
                    Median(drops.cpuSeconds), Show(last).c_str(), Show(cpu).c_str(), shown);
        if (!goal) return;
        AddRatioGoal(last, goal->wall, noiseWall,
                     "drop route over %s, wall time to the last rename at %zu paths, %s <= %.2fx "
                     "the read baseline",
                     set.set->what, r.n, name.c_str(), goal->wall);
        AddRatioGoal(cpu, goal->cpu, noiseCpu,
                     "drop route over %s, CPU of the program at %zu paths, %s <= %.2fx the read "
                     "baseline's",
                     set.set->what, r.n, name.c_str(), goal->cpu);
      };
      row("read base", set.readBase, nullptr);
      row("read base2", set.readBase2, nullptr);
      row(reference, set.reference, nullptr);
      for (std::size_t i = 0; i < bench.photoPrograms.size(); ++i) {
        const stamp::Dates dates = DatesOf(bench.photoPrograms[i]);
        row(Narrow(bench.photoPrograms[i].name), set.programs[i], PhotoGoalOf(dates));
      }
    }
  }
  std::printf(
      "  /proc counts CPU in ticks of 10 ms: at 1,000 paths a drop is a few ticks, and its CPU\n"
      "  interval is wide accordingly.\n");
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

}  // namespace bench
