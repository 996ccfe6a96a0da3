// The benchmark: the real programs, driven as the user drives them, against a window that does
// nothing but rename. Shared by its measurements: the files, the targets and their drops, and the
// statistics every ratio is printed with.
//
//   bench_driver.exe ROOT STAMP TAKEN RUNS N[:BLOCKS]...
//
// ROOT holds
//   app\NAME.exe, app\hidukekeisiki      the programs the build declares and their settings
//   tools\bench_baseline.exe, tools\bench_one_rename.exe, tools\bench_one_rename_ui.exe
//                                        the yardsticks
//   tools\bench_spin.exe                 the calibration target of the CPU counts
//   files\nNNNNNN\dDDDD\fIIIIII.txt      N empty files, 100 to a folder, all with the
//                                        modification time that STAMP spells
//   files\calls\dDDDD\fIIIIII.txt        the files of the call trace
//   files\pNNNNNN\dDDDD\fIIIIII.jpg      N photos for the programs that stamp a capture time:
//   files\cNNNNNN\..., files\mNNNNNN\... small JPEGs (p), camera-size ones (c) and a mix (m)
//   files\pcalls\dDDDD\fIIIIII.jpg       ... and those of their call trace (made only when the
//                                        build declares such a program)
//   files\cmd\report.txt, photo.jpg      the files of the command-line route
//   work\trace.log                       this program's standard error, where Wine writes the
//                                        programs' traced calls
// STAMP is the stamp a program that stamps with the modification time writes for those files
// (settings "yyyymmddhhnnss"); TAKEN the ones a program that stamps the capture time writes for
// the photos, comma-separated (the first is the JPEGs', which the read baseline writes for all).
// RUNS is the number of timed starts on the command-line route. Each N is measured in BLOCKS blocks
// (15 when not given).
//
// Every rename is checked afterwards; a file left unrenamed ends the benchmark with exit code 1.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "../tests/e2e/driver_win.h"
#include "kernel_win.h"

namespace bench {

constexpr std::size_t kPerFolder = 100;
constexpr DWORD kStartTimeoutMs = 20000;

// ---------------------------------------------------------------------------------------------
// Figures

double Now();  // seconds, from the performance counter
double Median(std::vector<double> values);
// The nearest-rank percentile: the smallest value that share of the values do not exceed.
double Percentile(std::vector<double> values, double share);

// The median of some ratios with its bootstrap 95 % interval.
struct Interval {
  double median = 0, low = 0, high = 0;
};
// Draws the values again with replacement many times and gives the range that holds the middle
// 95 % of those draws' medians. The draws always start from one fixed state of the generator,
// so one set of values always gives one interval.
Interval Bootstrap(const std::vector<double>& values);

[[noreturn]] void Fail(const char* what);

// ---------------------------------------------------------------------------------------------
// The files

bool Exists(const std::wstring& path);

struct Layout {
  std::vector<std::wstring> plain;    // as created
  std::vector<std::wstring> stamped;  // with the stamp of their modification time
};
// The extension of the mixed set's file i, as scripts/bench.sh makes them: of every ten, seven
// JPEGs (two of camera size), a HEIC and two MP4s (the movie header first, and last after 20 MiB).
const wchar_t* MixedExtension(std::size_t i);
inline constexpr wchar_t kMixed[] = L"*";
// The n files of root\files\SET, as scripts/bench.sh makes them, each name ending in extension
// (kMixed: MixedExtension's).
Layout MakeLayout(const std::wstring& root, const std::wstring& set, const std::wstring& stamp,
                  std::size_t n, const std::wstring& extension = L".txt");
// Every path of to exists and none of from is left.
void Verify(const std::vector<std::wstring>& from, const std::vector<std::wstring>& to,
            const char* who);
// Renames each from to its to, untimed.
void RenameAll(const std::vector<std::wstring>& from, const std::vector<std::wstring>& to);
// The names a stamping drop gave the plain paths, in their order, read from their folders'
// listings: each must be its plain name with one stamp before the extension, either fileStamp
// or a date-time between earliest and latest (the drop's own time).
std::vector<std::wstring> StampedNames(const std::vector<std::wstring>& plain,
                                       const std::wstring& fileStamp, const std::wstring& earliest,
                                       const std::wstring& latest);
// The local date-time as the bench's settings spell it ("yyyymmddhhnnss").
std::wstring LocalStamp();

// ---------------------------------------------------------------------------------------------
// The targets of the drop route: the programs started without arguments and the baseline, a
// window that renames each dropped path with one MoveFileExW.

struct Target {
  std::wstring name;
  std::wstring exe;
  std::wstring arguments;  // after the program's own quoted name
  bool stamps = true;      // a program that stamps; the baseline does either
  bool baseline = false;
  // The stamps it may write for the files it is dropped on, comma-separated: the bench's STAMP,
  // or TAKEN for a program that stamps a photo's capture time.
  std::wstring fileStamp;
};

struct Running {
  const Target* target = nullptr;
  driver::Process process;
  std::optional<Counted> counted;  // where its CPU and memory are read
  HWND window = nullptr;
  HWND dropTarget = nullptr;  // the child that takes files, or the window itself
  double idleResident = 0;    // bytes resident once its window was shown and idle, before a drop
};

// WINEDEBUG for the started program, or none to inherit ours.
Running Launch(const Target& target, const wchar_t* wineDebug = nullptr);
void Close(Running& running);
// Puts the windows side by side on the screen, each one's drop target uncovered.
void Arrange(const std::vector<Running*>& windows);

// The target's counts now (kernel_win.h); the benchmark fails when they cannot be read.
Counts CountsOf(const Running& running);

struct Dropped {
  double seconds = 0;        // from the posted drop until the batch is done
  double toFirstRename = 0;  // from the posted drop until the file system reported a rename
  double toLastRename = 0;   // ... until it reported the last one
  double cpuSeconds = 0;     // the target's own from before the drop until the batch is done
  double serverSeconds = 0;  // the wineserver's over the same span (0 on Windows)
};
// Drops the paths, waits until the batch is done and checks that the target showed no message.
// The renames in the paths' folders are timed as the file system reports them. The drop's block
// is freed once the batch is done.
Dropped DropAndWait(const Running& running, const std::vector<std::wstring>& paths);

// ---------------------------------------------------------------------------------------------
// The measurements

struct Size {
  std::size_t n;
  int blocks;
};

struct Bench {
  std::wstring root;
  std::wstring stamp;
  int runs = 0;
  std::vector<Size> sizes;
  std::vector<Target> programs;  // as the build declares them, but those of photos
  // The programs measured over photos, against programs[reference] (the one that stamps the
  // modification time) dropped on the same photos.
  std::vector<Target> photoPrograms;
  std::size_t reference = 0;
  Target baseline;
  Target readBaseline;  // the yardstick of the programs of photos: it reads what it renames
  std::wstring spin;
  std::wstring oneRename, oneRenameUi;
};

// The drop route at one size: each target's drops, timed and untimed.
struct TargetDrops {
  // One a block: to the batch's end, to the first and the last rename, the target's CPU and the
  // wineserver's meanwhile.
  std::vector<double> seconds, toFirst, toLast, cpuSeconds, serverSeconds;
  std::vector<double> answers;  // of the probed drop, in seconds; programs only
};
// The photos' sets: files\SETNNNNNN, as scripts/bench.sh makes them.
struct PhotoSet {
  const wchar_t* prefix;
  const wchar_t* extension;
  const char* what;
};
inline constexpr PhotoSet kPhotoSets[] = {
    {L"p", L".jpg", "small JPEGs (388 bytes)"},
    {L"c", L".jpg", "camera-size JPEGs (4 MiB)"},
    {L"m", kMixed,
     "a mix: 5 small JPEGs, 2 camera-size, a HEIC, an MP4 (moov first), an MP4 of "
     "20 MiB (moov last) in ten"},
};
// One set's drops: the read baseline twice (the second its noise floor), the reference program
// and each program of photos, in blocks of their own.
struct PhotoDrops {
  const PhotoSet* set = nullptr;
  TargetDrops readBase, readBase2, reference;
  std::vector<TargetDrops> programs;
};
struct DropResult {
  std::size_t n = 0;
  int blocks = 0;
  // The baseline instances, each dropped on once a block as each program is: the first stamping
  // and the first removing, which the programs are held against, then a second of each, held
  // against the first as the noise floor.
  TargetDrops baselineOn, baselineOff, secondOn, secondOff;
  std::vector<TargetDrops> programs;
  // Over photos, when the build declares programs of photos and N is at most kPhotosUpTo.
  std::vector<PhotoDrops> photoSets;
};
constexpr std::size_t kPhotosUpTo = 10000;
// The targets stay running across sizes: the four baseline instances, then the programs.
struct Started {
  std::vector<Target> baselines;  // the targets of the four, which the Running ones point to
  Running baseOn, baseOff, secondOn, secondOff;
  std::vector<Target> readBaselines;  // the two read baselines' targets
  Running readOn, readOn2;
  std::vector<Running> programs;
  std::vector<Running> photoPrograms;
};
Started StartTargets(const Bench& bench);
// One drop on a target, from the names that target starts from, and back (put back untimed).
Dropped DropOnce(const Running& running, const Layout& layout, bool stamping);
DropResult MeasureDropRoute(const Bench& bench, Started& started, const Size& size);

// A call beside the system calls, by the DLL it is made to and its name ("ntdll.RtlAllocateHeap").
struct OtherCall {
  const char* name;
  enum Kind { kAllocation, kClock, kTick, kConversion, kKinds } kind;
};
extern const OtherCall kOtherCalls[];
extern const std::size_t kOtherCallCount;
std::optional<OtherCall::Kind> OtherKindOf(const std::string& name);

struct Calls {
  std::wstring name;
  std::vector<std::pair<std::string, double>> perPath;  // by call
  // The other calls a path, by kind and by call.
  double other[OtherCall::kKinds] = {};
  std::vector<std::pair<std::string, double>> otherPerPath;
  double perPathTotal = 0;
  double perDrop = 0;   // what a drop calls beyond its paths
  bool photos = false;  // traced over photos
  // What its NtReadFile calls ask for a path, each capped at the file's size (the trace shows
  // the length asked, not the length read; a read asks at least what a small file holds).
  double readBytesPerPath = 0;
  std::size_t fileBytes = 0;
};
extern const char* const kTracedCalls[];
extern const std::size_t kTracedCallCount;
constexpr std::size_t kTraceWarmUp = 100, kTraceFewer = 100, kTraceMore = 300;
constexpr std::size_t kTracedFiles = kTraceWarmUp + kTraceFewer + kTraceMore;
// The baseline first, then each program, then the reference program and each program of photos
// over photos.
std::vector<Calls> MeasureCalls(const Bench& bench);

// One kind of start of one program against its yardstick's, one a start, in turn.
struct Starts {
  std::wstring program;
  std::vector<double> seconds, yardstick;
};
struct StartResults {
  std::vector<Starts> commandLine;  // with one path, against the one-rename program
  std::vector<Starts> window;       // without, to the window shown, against the baseline window
  std::vector<double> oneRenameUi;  // the one-rename program with the window DLLs set up
};
// Every program the build declares, those of photos started on a photo.
StartResults MeasureStarts(const Bench& bench);

// Memory across drops of one size on each target of the drop route: its peak resident size in
// each of kRepeatedDrops drops (the kernel's peak started again before each), its resident size
// before the first and after each, and after the last where its resident pages lie
// (/proc/PID/smaps under Wine). Printed with its goals; nothing on Windows, which cannot start a
// peak again.
constexpr int kRepeatedDrops = 4;
void ReportRepeatedDrops(const Bench& bench, Started& started, const Size& size);

// The record a window keeps for taking back its last batch, at the largest drop.
void ReportTakeBackRecord(const Bench& bench);

// A goal of the report, printed met or MISSED at its end.
void AddGoal(bool met, const char* format, ...);
// A goal on a ratio's interval: met when its upper end is within line, MISSED when its lower end
// is beyond it, else UNDECIDED; printed with the line, the upper end and the noise floor (the
// same ratio of two identical targets in the same run).
void AddRatioGoal(const Interval& ratio, double line, const Interval& noise, const char* format,
                  ...);

}  // namespace bench
