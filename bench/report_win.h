// What the report's parts share: the goals' lines, by a program's kind and dates, and the
// helpers that print a ratio.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_win.h"
#include "declared_programs.h"

namespace bench {

// The goals of a program by its kind (the build's programs.txt): wall time of the drop route,
// from the posted drop to the last rename, against the baseline doing the same. A program that
// removes the stamp does nothing per path beyond the rename and the read of the item's facts;
// one that stamps also looks at its settings file for every path. A kind without an entry has
// no wall goal.
struct KindGoal {
  bool stamps;
  double wall;
};
inline constexpr KindGoal kKindGoals[] = {{true, 1.10}, {false, 1.05}};
// Every program's CPU per drop against the baseline's, from where the CPU is judged: /proc
// counts in ticks of 10 ms, a few per drop of 1,000 paths.
inline constexpr double kCpuGoal = 1.15;
inline constexpr std::size_t kCpuFromPaths = 10000;
// From the posted drop to the first rename, beyond the baseline's (which renames at once): the
// batch's work before its first rename.
inline constexpr double kFirstRenamePerPathUs = 1;
inline constexpr double kFirstRenameFixedMs = 5;
// Calls per path beyond the baseline's, for every program: at most this much for reading the
// items' facts (the drop route looks at the settings file only when the program's folder changed).
inline constexpr double kCallsSlack = 0.05;
inline constexpr double kFlatGoal = 1.3;
inline constexpr double kAnswerGoalMs = 100;
inline constexpr double kMemoryGoal = 1.10;
inline constexpr double kCommandLineGoal = 1.04;
inline constexpr double kWindowGoal = 1.05;

// The programs measured over photos, by their dates (the build's programs.txt): each against the
// read baseline (which opens each file, reads its first 64 KiB once and closes it before the
// rename: the least such a program can do), dropped on the same photos in blocks of their own.
// Wall time to the last rename and CPU, each the interval's upper end; system calls a path beyond
// those of the program that stamps the modification time, for a JPEG (open, one read, close) and
// for any format.
struct PhotoGoal {
  stamp::Dates dates;
  double wall, cpu;
  double callsJpeg, callsAnyFormat;
};
inline constexpr PhotoGoal kPhotoGoals[] = {{stamp::Dates::kCapture, 1.10, 1.10, 3, 5}};
inline constexpr stamp::Dates kPhotoReference = stamp::Dates::kModified;

// What a call costs elsewhere, estimated, not measured here (see README): on an NTFS volume a
// rename (the baseline's calls of a path together) 100 to 150 us and any other open or query 10
// to 30 us, many times that under an antivirus filter; on a network share a rename 1 to 3 round
// trips and each read of an item's facts one, the settings file beside the program staying local.
inline constexpr double kNtfsRenameUs[] = {100, 150};
inline constexpr double kNtfsCallUs[] = {10, 30};
inline constexpr double kShareRenameTrips[] = {1, 3};

const PhotoGoal* PhotoGoalOf(stamp::Dates dates);
stamp::Dates DatesOf(const Target& program);
std::optional<double> WallGoalOf(const Target& program);

std::string Narrow(const std::wstring& text);
double PerPathUs(double seconds, std::size_t n);
std::vector<double> Ratios(const std::vector<double>& over, const std::vector<double>& under);
std::string Show(const Interval& i);

void ReportDropRoute(const Bench& bench, const std::vector<DropResult>& results);
void ReportPhotos(const Bench& bench, const std::vector<DropResult>& results);
void ReportAnswers(const Bench& bench, const std::vector<DropResult>& results);
void ReportMemory(const Bench& bench, const Started& started);
void ReportCalls(const Bench& bench, const std::vector<Calls>& calls);
void ReportStarts(const StartResults& starts, int runs);

}  // namespace bench
