// The benchmark's report: runs every measurement, prints each one's figures, then one GOAL line
// for each goal with the figure and interval it was judged on. A goal on a ratio is met when the
// upper end of the ratio's interval is within it, MISSED when its lower end is beyond it, and
// UNDECIDED when the interval straddles the line: that run cannot tell.
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

#include "report_win.h"

namespace bench {

namespace {

enum class Verdict { kMet, kMissed, kUndecided };

const char* Shown(Verdict verdict) {
  switch (verdict) {
    case Verdict::kMet:
      return "met";
    case Verdict::kMissed:
      return "MISSED";
    case Verdict::kUndecided:
      return "UNDECIDED";
  }
  return "";
}

struct Goal {
  std::string text;
  Verdict verdict;
};
std::vector<Goal> goals;  // printed at the end, in the order they were judged

}  // namespace

void AddGoal(bool met, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  goals.push_back({buffer, met ? Verdict::kMet : Verdict::kMissed});
}

void AddRatioGoal(const Interval& ratio, double line, const Interval& noise, const char* format,
                  ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  const Verdict verdict = ratio.high <= line ? Verdict::kMet
                          : ratio.low > line ? Verdict::kMissed
                                             : Verdict::kUndecided;
  char judged[192];
  std::snprintf(judged, sizeof(judged),
                ": %s, upper end %.3f against the line %.2f; noise floor %s", Show(ratio).c_str(),
                ratio.high, line, Show(noise).c_str());
  goals.push_back({std::string(buffer) + judged, verdict});
}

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

namespace {

// BENCH_PARTS (scripts/bench.sh) names the parts to measure, comma-separated: drops (the drop
// route and its memory), photos (the programs of photos, in every part measured), calls, starts;
// all of them when it is not set.
bool Wanted(const wchar_t* part) {
  wchar_t parts[128];
  const DWORD length = GetEnvironmentVariableW(L"BENCH_PARTS", parts, 128);
  if (length == 0 || length >= 128) return true;
  const std::wstring list = L"," + std::wstring(parts) + L",";
  return list.find(L"," + std::wstring(part) + L",") != std::wstring::npos;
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
      if (!Wanted(L"photos")) continue;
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
  // Stamps every photo with the JPEGs' time, the first of TAKEN.
  bench.readBaseline = {L"read base",
                        bench.root + L"\\tools\\bench_read_baseline.exe",
                        L" \"" + taken.substr(0, taken.find(L',')) + L"\"",
                        true,
                        true,
                        taken};
  bench.spin = bench.root + L"\\tools\\bench_spin.exe";
  bench.oneRename = bench.root + L"\\tools\\bench_one_rename.exe";
  bench.oneRenameUi = bench.root + L"\\tools\\bench_one_rename_ui.exe";
  return bench;
}

// The drop route at each size, over photos too, the windows' answers and their memory.
void MeasureDrops(const Bench& bench) {
  Started started = StartTargets(bench);
  std::vector<DropResult> results;
  for (const Size& size : bench.sizes) results.push_back(MeasureDropRoute(bench, started, size));
  ReportDropRoute(bench, results);
  ReportPhotos(bench, results);
  ReportAnswers(bench, results);
  ReportMemory(bench, started);
  // At the largest size: the drops' memory, peaks started again, after every other figure of the
  // targets' memory is read.
  Size largest = bench.sizes.front();
  for (const Size& size : bench.sizes) largest = size.n > largest.n ? size : largest;
  ReportRepeatedDrops(bench, started, largest);
  ReportTakeBackRecord(bench);
  for (Running* base : {&started.baseOn, &started.baseOff, &started.secondOn, &started.secondOff}) {
    Close(*base);
  }
  for (Running& program : started.programs) Close(program);
  for (Running& program : started.photoPrograms) Close(program);
  if (!started.readBaselines.empty()) {
    Close(started.readOn);
    Close(started.readOn2);
  }
  std::fflush(stdout);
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
  const bool drops = Wanted(L"drops"), calls = Wanted(L"calls"), starts = Wanted(L"starts");
  if (drops) MeasureDrops(bench);
  if (calls) {
    ReportCalls(bench, MeasureCalls(bench));
    std::fflush(stdout);
  }
  if (starts) ReportStarts(MeasureStarts(bench), bench.runs);

  std::printf("\n");
  for (const Goal& goal : goals)
    std::printf("GOAL %-9s %s\n", Shown(goal.verdict), goal.text.c_str());
  return 0;
}
