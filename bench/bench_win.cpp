// The benchmark: the real programs, driven as the user drives them, against yardsticks that do
// nothing but rename. Every figure of one run is taken on the same kind of files, side by side.
//
//   bench_driver.exe ROOT STAMP RUNS N[:ROUNDS]...
//
// ROOT holds
//   app\Dovrel.exe, app\Ombrast.exe, app\hidukekeisiki   the programs and Dovrel's settings
//   tools\bench_baseline.exe, tools\bench_one_rename.exe, tools\bench_one_rename_ui.exe
//                                                         the yardsticks
//   tools\hidukekeisiki                                   the same settings, which this program
//                                                         takes beside itself as Dovrel does
//   files\nNNNNNN\dDDDD\fIIIIII.txt                       N empty files, 100 to a folder, all with
//                                                         the modification time that STAMP spells
//   files\cmd\report.txt                                  the file of the command-line route
// STAMP is the stamp Dovrel writes for those files (settings "yyyymmddhhnnss"). RUNS is the
// number of timed starts of each program on the command-line route. Each N is measured in
// ROUNDS rounds (1 when not given), each program in a fresh process, and the median is kept.
//
// Every rename is checked afterwards; a file left unrenamed ends the benchmark with exit code 1.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>  // DROPFILES

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "../tests/e2e/driver_win.h"
#include "removal/strip.h"
#include "shared/drop_form_win.h"
#include "shared/fs_win.h"
#include "shared/wide_win.h"
#include "stamping/platform_win.h"
#include "stamping/settings.h"
#include "stamping/stamp.h"
#include "stamping/time_win.h"

namespace {

using stamp::Text;

constexpr DWORD kStartTimeoutMs = 20000;
// A drop of 100,000 paths may take minutes under Wine; the wait must outlast it.
constexpr DWORD kDropTimeoutMs = 60 * 60 * 1000;
constexpr int kFrameId = 101;
constexpr std::size_t kPerFolder = 100;

constexpr double kDropGoal = 1.3;
constexpr double kFlatGoal = 1.3;
constexpr double kCommandLineGoal = 1.2;
constexpr double kPeakGoalMiB = 16.0;

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MiB(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

std::wstring Wide(const Text& text) { return std::wstring(stamp::W(text)); }

Text Printf(const wchar_t* format, std::size_t a, std::size_t b, std::size_t c) {
  wchar_t buffer[128];
  const int n = std::swprintf(buffer, 128, format, a, b, c);
  return stamp::FromW(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

[[noreturn]] void Fail(const char* what) {
  std::printf("\nBENCHMARK FAILED: %s\n", what);
  std::fflush(stdout);
  ExitProcess(1);
}

bool Exists(const Text& path) {
  return GetFileAttributesW(stamp::W(path)) != INVALID_FILE_ATTRIBUTES;
}

// ---------------------------------------------------------------------------------------------
// The files

struct Layout {
  std::vector<Text> plain;    // as created
  std::vector<Text> stamped;  // as Dovrel names them
};

Layout MakeLayout(const Text& root, const Text& stampText, std::size_t n) {
  Layout layout;
  layout.plain.reserve(n);
  layout.stamped.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Text folder = root + Printf(L"\\files\\n%06zu\\d%04zu\\f%06zu", n, i / kPerFolder, i);
    layout.plain.push_back(folder + u".txt");
    layout.stamped.push_back(folder + u"[" + stampText + u"].txt");
  }
  return layout;
}

// Every path of to exists and none of from is left.
void Verify(const std::vector<Text>& from, const std::vector<Text>& to, const char* who) {
  std::size_t missing = 0;
  for (std::size_t i = 0; i < to.size(); ++i) {
    if (!Exists(to[i]) || Exists(from[i])) {
      if (missing++ == 0) {
        std::printf("  %s: %ls was not renamed to %ls\n", who, stamp::W(from[i]), stamp::W(to[i]));
      }
    }
  }
  if (missing != 0) {
    std::printf("  %s: %zu of %zu paths not renamed\n", who, missing, to.size());
    Fail("a program or the baseline left files unrenamed");
  }
}

// Puts the files back under their old names, untimed.
void RenameAll(const std::vector<Text>& from, const std::vector<Text>& to) {
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (!MoveFileExW(stamp::W(from[i]), stamp::W(to[i]), 0)) Fail("cannot restore a file name");
  }
}

// ---------------------------------------------------------------------------------------------
// The baseline: one process, one MoveFileExW per path, timed inside.

double RunBaseline(const Text& root, const std::vector<Text>& from, const std::vector<Text>& to) {
  const Text list = root + u"\\work\\list.bin";
  std::vector<wchar_t> bytes;
  for (std::size_t i = 0; i < from.size(); ++i) {
    for (const Text* name : {&from[i], &to[i]}) {
      bytes.insert(bytes.end(), stamp::W(*name), stamp::W(*name) + name->size() + 1);
    }
  }
  HANDLE file = CreateFileW(stamp::W(list), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(bytes.size() * sizeof(wchar_t));
  const bool ok = file != INVALID_HANDLE_VALUE &&
                  WriteFile(file, bytes.data(), size, &written, nullptr) && written == size;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!ok) Fail("cannot write the baseline's list");

  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) Fail("cannot make a pipe");
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  const Text exe = root + u"\\tools\\bench_baseline.exe";
  std::wstring line = L"\"" + Wide(exe) + L"\" \"" + Wide(list) + L"\"";
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(stamp::W(exe), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &info)) {
    Fail("cannot start the baseline");
  }
  CloseHandle(writeEnd);
  std::string output;
  char chunk[512];
  DWORD got = 0;
  while (ReadFile(readEnd, chunk, sizeof(chunk), &got, nullptr) && got > 0)
    output.append(chunk, got);
  CloseHandle(readEnd);
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  DeleteFileW(stamp::W(list));

  std::size_t renamed = 0;
  std::size_t failed = 0;
  double seconds = 0;
  if (std::sscanf(output.c_str(), "renamed %zu failed %zu seconds %lf", &renamed, &failed,
                  &seconds) != 3 ||
      code != 0 || failed != 0 || renamed != from.size()) {
    std::printf("  baseline said: %s", output.c_str());
    Fail("the baseline did not rename every file");
  }
  Verify(from, to, "baseline");
  return seconds;
}

// ---------------------------------------------------------------------------------------------
// The drop route: the program started with no argument, N paths dropped on its frame.

struct DropRun {
  double seconds = 0;
  SIZE_T idleWorkingSet = 0;  // before the drop, with the window shown
  SIZE_T peakWorkingSet = 0;  // since the start, read after the drop
  SIZE_T privateBytes = 0;    // private memory after the drop (under Wine: anonymous resident)
};

DropRun RunDrop(const Text& exe, const wchar_t* formClass, const std::vector<Text>& paths,
                const std::vector<Text>& renamed, const char* who) {
  std::optional<driver::Process> process = driver::Start(Wide(exe), L"\"" + Wide(exe) + L"\"", L"");
  if (!process) Fail("cannot start the program");
  HWND form = driver::WaitWindow(process->Id(), formClass, nullptr, kStartTimeoutMs);
  if (!form) Fail("the program showed no window");
  HWND frame = driver::ControlById(form, kFrameId);
  if (!frame || !driver::WaitIdle(form, kStartTimeoutMs)) Fail("the window has no frame or hangs");

  DropRun run;
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof(memory);
  if (!GetProcessMemoryInfo(process->Handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                            sizeof(memory))) {
    Fail("GetProcessMemoryInfo refused the program");
  }
  run.idleWorkingSet = memory.WorkingSetSize;

  std::vector<std::wstring> wide;
  wide.reserve(paths.size());
  for (const Text& path : paths) wide.push_back(Wide(path));
  if (driver::DropOn(frame, wide) != driver::Drop::Delivered) Fail("the drop was not delivered");
  const double start = Now();
  const bool idle = driver::WaitIdle(form, kDropTimeoutMs);
  run.seconds = Now() - start;
  if (!idle) Fail("the program did not finish the drop");
  if (auto box = driver::WaitMessageBox(process->Id(), 0)) {
    std::printf("  %s showed a message: %ls\n", who, box->text.c_str());
    Fail("the program reported a problem");
  }

  if (!GetProcessMemoryInfo(process->Handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                            sizeof(memory))) {
    Fail("GetProcessMemoryInfo refused the program");
  }
  run.peakWorkingSet = memory.PeakWorkingSetSize;
  run.privateBytes = memory.PagefileUsage;
  driver::Close(form);
  if (!driver::WaitExit(*process, kStartTimeoutMs)) Fail("the program did not close");
  Verify(paths, renamed, who);
  return run;
}

// ---------------------------------------------------------------------------------------------
// Where a path's time goes: the program's own calls, one phase at a time over the same files.

struct Breakdown {
  // The programs' own steps, as a drop runs them for each path:
  double dropRead = 0;   // the paths read from the drop's block (once per drop)
  double facts = 0;      // GetFileAttributesExW on the path
  double settings = 0;   // the settings file as Dovrel takes it for each path, decoded
  double date = 0;       // file time to local date-time
  double name = 0;       // date text and new path (portable)
  double renameOn = 0;   // MoveFileExW to the stamped name
  double strip = 0;      // Ombrast's check and new path (portable)
  double renameOff = 0;  // MoveFileExW back
  // The plain Win32 ways of the same steps, which the programs avoid:
  double dragQuery = -1;     // DragQueryFileW index by index; -1 when not measured
  double settingsWhole = 0;  // the settings file opened and read whole for each path
  double zoneEach = 0;       // the zone's rules read for each path
};

// Index by index, the drop's block is walked from its start for every call: at 100,000 paths
// that takes minutes and tells nothing new.
constexpr std::size_t kDragQueryLimit = 10000;

// The paths of a drop as DragQueryFileW gives them: for each index its length, then the path.
std::vector<Text> ReadDropPerIndex(HDROP drop) {
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<Text> paths;
  paths.reserve(count);
  std::wstring buffer;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    buffer.resize(length + 1);
    const UINT copied = DragQueryFileW(drop, i, buffer.data(), length + 1);
    paths.push_back(stamp::FromW(buffer.data(), copied));
  }
  return paths;
}

HGLOBAL MakeDropBlock(const std::vector<Text>& paths) {
  std::size_t chars = 1;
  for (const Text& path : paths) chars += path.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * 2);
  if (!block) Fail("cannot allocate a drop");
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* names = reinterpret_cast<char16_t*>(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES));
  for (const Text& path : paths) {
    std::memcpy(names, path.c_str(), (path.size() + 1) * 2);
    names += path.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

// The settings are Dovrel's own way, beside this program: scripts/bench.sh puts the same
// settings file there.
Breakdown Measure(const Layout& layout) {
  const std::vector<Text>& paths = layout.plain;
  const std::size_t n = paths.size();
  Breakdown b;

  {
    const double t = Now();
    const stamp::DroppedPaths dropped(static_cast<HDROP>(MakeDropBlock(paths)));  // ends the drop
    b.dropRead = Now() - t;
    const std::vector<stamp::TextView>& read = dropped.paths();
    if (!std::equal(read.begin(), read.end(), paths.begin(), paths.end())) {
      Fail("the drop read back other paths");
    }
  }
  if (n <= kDragQueryLimit) {
    HGLOBAL block = MakeDropBlock(paths);
    const double t = Now();
    const std::vector<Text> read = ReadDropPerIndex(static_cast<HDROP>(block));
    b.dragQuery = Now() - t;
    GlobalFree(block);
    if (read != paths) Fail("DragQueryFileW read back other paths");
  }

  std::vector<stamp::FileFacts> facts(n);
  double t = Now();
  for (std::size_t i = 0; i < n; ++i) facts[i] = stamp::ReadFacts(paths[i]);
  b.facts = Now() - t;
  for (const stamp::FileFacts& f : facts) {
    if (f.error != 0) Fail("GetFileAttributesExW failed on a bench file");
  }

  stamp::WinStampPlatform platform;
  Text pattern;
  t = Now();
  for (std::size_t i = 0; i < n; ++i) {
    const stamp::PatternRead read = stamp::ReadPattern(platform);
    if (read.status != stamp::PatternStatus::kOk) {
      Fail("the settings file beside bench_driver.exe cannot be used");
    }
    if (i == 0) pattern = read.pattern;
  }
  b.settings = Now() - t;

  t = Now();
  for (std::size_t i = 0; i < n; ++i) {
    const std::optional<std::string> bytes = stamp::ReadWholeFile(stamp::SettingsPath());
    const stamp::PatternRead read =
        bytes ? stamp::DecodeSettings(*bytes, stamp::DecodeAnsi) : stamp::PatternRead{};
    if (read.status != stamp::PatternStatus::kOk || read.pattern != pattern) {
      Fail("reading the settings file whole gives another pattern");
    }
  }
  b.settingsWhole = Now() - t;

  std::vector<stamp::DateTime> times(n);
  t = Now();
  for (std::size_t i = 0; i < n; ++i) {
    const stamp::Read<stamp::DateTime> local = stamp::LocalTimeOf(facts[i].lastWrite);
    if (local.error != 0) Fail("a file time did not convert");
    times[i] = local.value;
  }
  b.date = Now() - t;

  t = Now();
  for (std::size_t i = 0; i < n; ++i) {
    SYSTEMTIME utc, local;
    TIME_ZONE_INFORMATION zone;
    if (!FileTimeToSystemTime(&facts[i].lastWrite, &utc) ||
        !GetTimeZoneInformationForYear(utc.wYear, nullptr, &zone) ||
        !SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)) {
      Fail("a file time did not convert");
    }
    const stamp::DateTime each{local.wYear, local.wMonth,  local.wDay,
                               local.wHour, local.wMinute, local.wSecond};
    if (std::memcmp(&each, &times[i], sizeof(each)) != 0) {
      Fail("the zone read for each path gives another local time");
    }
  }
  b.zoneEach = Now() - t;

  std::vector<Text> renamed(n);
  t = Now();
  for (std::size_t i = 0; i < n; ++i) {
    renamed[i] = stamp::InsertStamp(paths[i], stamp::IsFolder(facts[i].attributes),
                                    stamp::WriteDate(times[i], pattern));
  }
  b.name = Now() - t;
  if (renamed != layout.stamped) Fail("the stamp differs from the expected one");

  t = Now();
  for (std::size_t i = 0; i < n; ++i) {
    if (stamp::RenameItem(paths[i], renamed[i], facts[i].attributes) != 0) {
      Fail("MoveFileExW failed on a bench file");
    }
  }
  b.renameOn = Now() - t;

  std::vector<Text> stripped(n);
  t = Now();
  for (std::size_t i = 0; i < n; ++i) {
    if (!stamp::CarriesStamp(stamp::NameOf(renamed[i]))) Fail("a stamped name carries no stamp");
    stripped[i] = stamp::StripPath(renamed[i]);
  }
  b.strip = Now() - t;
  if (stripped != paths) Fail("removing the stamp gives other names");

  t = Now();
  for (std::size_t i = 0; i < n; ++i) {
    // As Ombrast does: the item's attributes are read for each rename.
    const std::uint32_t attributes = stamp::ReadFacts(renamed[i]).attributes;
    if (stamp::RenameItem(renamed[i], stripped[i], attributes) != 0) {
      Fail("MoveFileExW failed on a bench file");
    }
  }
  b.renameOff = Now() - t;
  Verify(layout.stamped, layout.plain, "breakdown");
  return b;
}

// ---------------------------------------------------------------------------------------------
// The command-line route: from process start to exit.

double TimeStart(const Text& exe, const std::wstring& arguments) {
  const double start = Now();
  std::optional<driver::Process> process =
      driver::Start(Wide(exe), L"\"" + Wide(exe) + L"\" " + arguments, L"");
  if (!process) Fail("cannot start a program");
  const std::optional<DWORD> code = driver::WaitExit(*process, kStartTimeoutMs);
  const double seconds = Now() - start;
  if (!code) Fail("a program did not end");
  if (*code != 0) {
    std::printf("  %ls ended with %lu\n", stamp::W(exe), *code);
    Fail("a program failed on the command line");
  }
  return seconds;
}

// ---------------------------------------------------------------------------------------------
// The measurements

struct Size {
  std::size_t n;
  int rounds;
};

// What the command line names: the root, the stamp of its files, the starts on the command-line
// route and the sizes of the drop route.
struct Bench {
  Text root;
  Text stampText;
  int runs = 0;
  std::vector<Size> sizes;
  Text dovrel, ombrast, oneRename, oneRenameUi;
};

Bench ReadArguments(int argc, wchar_t** argv) {
  Bench bench;
  bench.root = stamp::FromW(argv[1], std::wcslen(argv[1]));
  bench.stampText = stamp::FromW(argv[2], std::wcslen(argv[2]));
  bench.runs = _wtoi(argv[3]);
  for (int i = 4; i < argc; ++i) {
    wchar_t* end = nullptr;
    const std::size_t n = std::wcstoull(argv[i], &end, 10);
    const int rounds = (end && *end == L':') ? _wtoi(end + 1) : 1;
    if (n == 0 || n % kPerFolder != 0 || rounds < 1) Fail("each N is a multiple of 100");
    bench.sizes.push_back({n, rounds});
  }
  bench.dovrel = bench.root + u"\\app\\Dovrel.exe";
  bench.ombrast = bench.root + u"\\app\\Ombrast.exe";
  bench.oneRename = bench.root + u"\\tools\\bench_one_rename.exe";
  bench.oneRenameUi = bench.root + u"\\tools\\bench_one_rename_ui.exe";
  return bench;
}

struct DropResult {
  std::size_t n;
  int rounds;
  double baselineOn, dovrel, baselineOff, ombrast;
  DropRun dovrelRun, ombrastRun;  // the round with the highest peak
  Breakdown breakdown;
};

// The drop route at one size: the baseline and both programs in each round, the medians kept;
// then the breakdown on the same files.
DropResult MeasureDropRoute(const Bench& bench, const Size& size) {
  std::printf("measuring the drop of %zu files (%d round%s)...\n", size.n, size.rounds,
              size.rounds == 1 ? "" : "s");
  std::fflush(stdout);
  const Layout layout = MakeLayout(bench.root, bench.stampText, size.n);
  for (const Text& path : layout.plain) {
    if (!Exists(path)) Fail("the bench files are missing: scripts/bench.sh creates them");
  }
  std::vector<double> on, off, dv, om;
  DropResult result{};
  result.n = size.n;
  result.rounds = size.rounds;
  for (int round = 0; round < size.rounds; ++round) {
    on.push_back(RunBaseline(bench.root, layout.plain, layout.stamped));
    off.push_back(RunBaseline(bench.root, layout.stamped, layout.plain));
    const DropRun d = RunDrop(bench.dovrel, L"Form1", layout.plain, layout.stamped, "Dovrel");
    const DropRun o = RunDrop(bench.ombrast, L"Ombrast", layout.stamped, layout.plain, "Ombrast");
    dv.push_back(d.seconds);
    om.push_back(o.seconds);
    if (d.peakWorkingSet >= result.dovrelRun.peakWorkingSet) result.dovrelRun = d;
    if (o.peakWorkingSet >= result.ombrastRun.peakWorkingSet) result.ombrastRun = o;
  }
  result.baselineOn = Median(on);
  result.baselineOff = Median(off);
  result.dovrel = Median(dv);
  result.ombrast = Median(om);
  result.breakdown = Measure(layout);
  return result;
}

struct Starts {
  std::vector<double> dovrel, oneRename, oneRenameUi;
};

// The command-line route: Dovrel and the two one-rename programs started in turn on one file.
Starts MeasureCommandLine(const Bench& bench) {
  std::printf("measuring the command line (%d starts of each program)...\n", bench.runs);
  std::fflush(stdout);
  const Text plain = bench.root + u"\\files\\cmd\\report.txt";
  const Text stamped = bench.root + u"\\files\\cmd\\report[" + bench.stampText + u"].txt";
  const std::wstring quotedPlain = L"\"" + Wide(plain) + L"\"";
  const std::wstring pair = quotedPlain + L" \"" + Wide(stamped) + L"\"";
  Starts starts;
  for (int i = -1; i < bench.runs; ++i) {  // the first start of each warms the caches, untimed
    const double d = TimeStart(bench.dovrel, quotedPlain);
    Verify({plain}, {stamped}, "Dovrel");
    RenameAll({stamped}, {plain});
    const double o = TimeStart(bench.oneRename, pair);
    Verify({plain}, {stamped}, "one-rename program");
    RenameAll({stamped}, {plain});
    const double u = TimeStart(bench.oneRenameUi, pair);
    Verify({plain}, {stamped}, "one-rename program with the UI DLLs");
    RenameAll({stamped}, {plain});
    if (i < 0) continue;
    starts.dovrel.push_back(d);
    starts.oneRename.push_back(o);
    starts.oneRenameUi.push_back(u);
  }
  return starts;
}

// ---------------------------------------------------------------------------------------------
// The report: each part prints its figures and tells whether its goal was met.

double PerPathUs(double seconds, std::size_t n) { return seconds * 1e6 / static_cast<double>(n); }

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

bool ReportDropRoute(const std::vector<DropResult>& results) {
  std::printf(
      "\nDrop route: N files in folders of %zu dropped on the frame, from the posted drop\n"
      "until the window is idle again; baseline = one MoveFileExW per file, same files.\n"
      "Median of the rounds; every file checked renamed afterwards.\n\n",
      kPerFolder);
  std::printf("%8s  %-8s %6s %11s %11s %11s %11s %7s  %s\n", "N", "program", "rounds", "program s",
              "us/path", "baseline s", "us/path", "ratio", "goal <= 1.3x");
  bool met = true;
  for (const DropResult& r : results) {
    const struct {
      const char* name;
      double program, baseline;
    } rows[] = {{"Dovrel", r.dovrel, r.baselineOn}, {"Ombrast", r.ombrast, r.baselineOff}};
    for (const auto& row : rows) {
      const double ratio = row.program / row.baseline;
      met = met && ratio <= kDropGoal;
      std::printf("%8zu  %-8s %6d %11.3f %11.1f %11.3f %11.1f %7.2f  %s\n", r.n, row.name, r.rounds,
                  row.program, PerPathUs(row.program, r.n), row.baseline,
                  PerPathUs(row.baseline, r.n), ratio, Verdict(ratio <= kDropGoal));
    }
  }
  return met;
}

// The time per path across the sizes; with one size there is nothing to compare.
bool ReportSizes(const std::vector<DropResult>& results) {
  if (results.size() <= 1) return true;
  std::printf("\nTime per path across N (largest / smallest per-path time; flat = <= %.1f):\n",
              kFlatGoal);
  const auto spread = [&](auto pick) {
    double low = 1e300, high = 0;
    for (const DropResult& r : results) {
      const double us = PerPathUs(pick(r), r.n);
      low = std::min(low, us);
      high = std::max(high, us);
    }
    return high / low;
  };
  const double sd = spread([](const DropResult& r) { return r.dovrel; });
  const double so = spread([](const DropResult& r) { return r.ombrast; });
  const double sb = spread([](const DropResult& r) { return r.baselineOn; });
  std::printf("  Dovrel %.2f  %s\n  Ombrast %.2f  %s\n  baseline %.2f  (for reference)\n", sd,
              Verdict(sd <= kFlatGoal), so, Verdict(so <= kFlatGoal), sb);
  return sd <= kFlatGoal && so <= kFlatGoal;
}

bool ReportMemory(const std::vector<DropResult>& results) {
  std::printf(
      "\nMemory of the drop route (working set read with GetProcessMemoryInfo; under Wine\n"
      "it is the Linux resident set of the process, Wine's own libraries included):\n\n");
  std::printf("%8s  %-8s %14s %14s %14s %14s\n", "N", "program", "idle WS MiB", "peak WS MiB",
              "peak-idle MiB", "private MiB");
  for (const DropResult& r : results) {
    const std::pair<const char*, const DropRun*> rows[] = {{"Dovrel", &r.dovrelRun},
                                                           {"Ombrast", &r.ombrastRun}};
    for (const auto& [name, run] : rows) {
      std::printf("%8zu  %-8s %14.1f %14.1f %14.1f %14.1f\n", r.n, name, MiB(run->idleWorkingSet),
                  MiB(run->peakWorkingSet), MiB(run->peakWorkingSet - run->idleWorkingSet),
                  MiB(run->privateBytes));
    }
  }
  const DropResult& largest = results.back();
  const double peak = MiB(largest.dovrelRun.peakWorkingSet);
  const bool met = peak < kPeakGoalMiB;
  std::printf("  Dovrel's peak at %zu paths: %.1f MiB, goal < %.0f MiB: %s\n", largest.n, peak,
              kPeakGoalMiB, Verdict(met));
  return met;
}

void ReportBreakdown(const std::vector<DropResult>& results) {
  std::printf(
      "\nPer-path breakdown: the programs' own steps, timed one at a time in this program on\n"
      "the same files (us per path; the drop is read once, its time shared out). rest =\n"
      "the program's time beyond these steps: the window, the loop, the drop's delivery.\n\n");
  std::printf("%8s %10s %10s %10s %10s %10s %10s %8s %10s %8s\n", "N", "drop read", "GetAttrEx",
              "settings", "date conv", "new name", "MoveFileEx", "sum", "Dovrel", "rest");
  for (const DropResult& r : results) {
    const Breakdown& b = r.breakdown;
    const double sum = b.dropRead + b.facts + b.settings + b.date + b.name + b.renameOn;
    std::printf("%8zu %10.2f %10.1f %10.1f %10.2f %10.1f %10.1f %8.1f %10.1f %8.1f\n", r.n,
                PerPathUs(b.dropRead, r.n), PerPathUs(b.facts, r.n), PerPathUs(b.settings, r.n),
                PerPathUs(b.date, r.n), PerPathUs(b.name, r.n), PerPathUs(b.renameOn, r.n),
                PerPathUs(sum, r.n), PerPathUs(r.dovrel, r.n), PerPathUs(r.dovrel - sum, r.n));
  }
  std::printf("\n%8s %10s %10s %10s %8s %10s %8s\n", "N", "drop read", "strip", "MoveFileEx", "sum",
              "Ombrast", "rest");
  for (const DropResult& r : results) {
    const Breakdown& b = r.breakdown;
    const double sum = b.dropRead + b.strip + b.renameOff;
    std::printf("%8zu %10.2f %10.1f %10.1f %8.1f %10.1f %8.1f\n", r.n, PerPathUs(b.dropRead, r.n),
                PerPathUs(b.strip, r.n), PerPathUs(b.renameOff, r.n), PerPathUs(sum, r.n),
                PerPathUs(r.ombrast, r.n), PerPathUs(r.ombrast - sum, r.n));
  }

  std::printf(
      "\nThe plain Win32 ways of three of those steps, which the programs avoid (us per path):\n"
      "DragQueryFileW index by index (each call walks the drop from its start; not timed\n"
      "above %zu paths), the settings file opened and read whole for every path, the\n"
      "zone's rules read for every path.\n\n",
      kDragQueryLimit);
  std::printf("%8s %12s %14s %12s\n", "N", "DragQuery", "settings whole", "zone each");
  for (const DropResult& r : results) {
    const Breakdown& b = r.breakdown;
    char dragQuery[32] = "-";
    if (b.dragQuery >= 0)
      std::snprintf(dragQuery, sizeof(dragQuery), "%.1f", PerPathUs(b.dragQuery, r.n));
    std::printf("%8zu %12s %14.1f %12.1f\n", r.n, dragQuery, PerPathUs(b.settingsWhole, r.n),
                PerPathUs(b.zoneEach, r.n));
  }
}

void ReportStarts(const char* label, const std::vector<double>& starts) {
  std::printf("  %-32s median %8.1f ms   min %8.1f ms\n", label, Median(starts) * 1e3,
              *std::min_element(starts.begin(), starts.end()) * 1e3);
}

bool ReportCommandLine(const Starts& starts, int runs) {
  const double dovrelMedian = Median(starts.dovrel);
  const double oneMedian = Median(starts.oneRename);
  const double startRatio = dovrelMedian / oneMedian;
  const bool met = startRatio <= kCommandLineGoal;
  std::printf(
      "\nCommand-line route: process start to exit with one path, %d starts each,\n"
      "interleaved; the file is renamed back between starts.\n\n",
      runs);
  ReportStarts("Dovrel \"path\"", starts.dovrel);
  ReportStarts("one-rename program \"old\" \"new\"", starts.oneRename);
  std::printf("  ratio %.2f, goal <= %.1fx: %s\n", startRatio, kCommandLineGoal, Verdict(met));
  std::printf(
      "\n  Breakdown: the one-rename program again, with the DLLs the windows need (USER32,\n"
      "  GDI32, SHELL32, COMCTL32) imported and set up at its start (InitCommonControlsEx):\n");
  const double uiMedian = Median(starts.oneRenameUi);
  ReportStarts("one-rename + UI DLLs", starts.oneRenameUi);
  std::printf(
      "  loading those DLLs at the start (one-rename + UI DLLs - one-rename): %7.1f ms\n"
      "  Dovrel's own work beyond one rename (Dovrel - one-rename):         %7.1f ms\n",
      (uiMedian - oneMedian) * 1e3, (dovrelMedian - oneMedian) * 1e3);
  return met;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    std::printf("usage: bench_driver ROOT STAMP RUNS N[:ROUNDS]...\n");
    return 2;
  }
  const Bench bench = ReadArguments(argc, argv);
  std::vector<DropResult> results;
  for (const Size& size : bench.sizes) results.push_back(MeasureDropRoute(bench, size));
  const Starts starts = MeasureCommandLine(bench);

  const bool dropMet = ReportDropRoute(results);
  const bool flatMet = ReportSizes(results);
  const bool memoryMet = ReportMemory(results);
  ReportBreakdown(results);
  const bool startMet = ReportCommandLine(starts, bench.runs);
  std::printf("\nGOAL drop route within %.1fx of the baseline at every N: %s\n", kDropGoal,
              Verdict(dropMet));
  std::printf("GOAL drop route time per path flat across N: %s\n", Verdict(flatMet));
  std::printf("GOAL command line within %.1fx of the one-rename program: %s\n", kCommandLineGoal,
              Verdict(startMet));
  std::printf("GOAL Dovrel's peak working set under %.0f MiB at %zu paths: %s\n", kPeakGoalMiB,
              results.back().n, Verdict(memoryMet));
  return 0;
}
