// The benchmark: the real programs, driven as the user drives them, against yardsticks that do
// nothing but rename. Every figure of one run is taken on the same kind of files, side by side.
//
//   bench_driver.exe ROOT STAMP RUNS N[:ROUNDS]...
//
// ROOT holds
//   app\Dovrel.exe, app\Kestrin.exe, app\Ombrast.exe, app\hidukekeisiki
//                                                         the programs and their settings
//   tools\bench_baseline.exe, tools\bench_one_rename.exe, tools\bench_one_rename_ui.exe
//                                                         the yardsticks
//   tools\hidukekeisiki                                   the same settings, which this program
//                                                         takes beside itself as Dovrel does
//   files\nNNNNNN\dDDDD\fIIIIII.txt                       N empty files, 100 to a folder, all with
//                                                         the modification time that STAMP spells
//   files\calls\dDDDD\fIIIIII.txt                         kTracedFiles more, for the call trace
//   files\cmd\report.txt                                  the file of the command-line route
//   work\trace.log                                        this program's standard error, where
//                                                         Wine writes the programs' traced calls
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
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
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
// How often the wait for a batch looks for a message box, which would hold the batch.
constexpr DWORD kBoxCheckMs = 500;
// How often the wait looks whether the batch is done.
constexpr DWORD kDonePollMs = 2;
constexpr DWORD kProbeEveryMs = 20;
constexpr int kFrameId = 101;
constexpr std::size_t kPerFolder = 100;

constexpr double kDropGoal = 1.1;
constexpr double kFlatGoal = 1.3;
constexpr double kCommandLineGoal = 1.2;
constexpr double kAnswerGoalMs = 100;
constexpr double kMemoryGoal = 1.1;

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

// The nearest-rank percentile: the smallest value that share of the values do not exceed.
double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::max<std::size_t>(rank, 1) - 1];
}

double MiB(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

std::wstring Wide(const Text& text) { return std::wstring(stamp::W(text)); }

Text Printf(const wchar_t* format, std::size_t a, std::size_t b) {
  wchar_t buffer[128];
  const int n = std::swprintf(buffer, 128, format, a, b);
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

// The n files of root\files\SET, as scripts/bench.sh makes them.
Layout MakeLayout(const Text& root, const Text& set, const Text& stampText, std::size_t n) {
  Layout layout;
  layout.plain.reserve(n);
  layout.stamped.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Text folder = root + u"\\files\\" + set + Printf(L"\\d%04zu\\f%06zu", i / kPerFolder, i);
    layout.plain.push_back(folder + u".txt");
    layout.stamped.push_back(folder + u"[" + stampText + u"].txt");
  }
  for (const Text& path : layout.plain) {
    if (!Exists(path)) Fail("the bench files are missing: scripts/bench.sh creates them");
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
// The drop route: a program started with no argument, the paths dropped as the shell drops them
// and timed from the posted drop until its batch is done.

// A program of the drop route: the programs drop on their frame; the baseline, a window that
// renames each dropped path with one MoveFileExW, on its window.
struct Target {
  const char* name;
  Text exe;
  std::wstring arguments;  // after the program's own quoted name
  const wchar_t* windowClass;
  int frameId;  // 0: the window itself
};

struct Running {
  driver::Process process;
  HWND window;
  HWND dropTarget;
};

Running Launch(const Target& target) {
  std::optional<driver::Process> process =
      driver::Start(Wide(target.exe), L"\"" + Wide(target.exe) + L"\"" + target.arguments, L"");
  if (!process) Fail("cannot start a program");
  HWND window = driver::WaitWindow(process->Id(), target.windowClass, nullptr, kStartTimeoutMs);
  if (!window) {
    DWORD code = 0;
    GetExitCodeProcess(process->Handle(), &code);
    std::printf("  %s showed no window in %lu s (%s %lu)\n", target.name, kStartTimeoutMs / 1000,
                code == STILL_ACTIVE ? "still running," : "ended with", code);
    Fail("a program showed no window");
  }
  HWND dropTarget = target.frameId ? driver::ControlById(window, target.frameId) : window;
  if (!dropTarget || !driver::WaitIdle(window, kStartTimeoutMs)) {
    Fail("a window has no frame or hangs");
  }
  return {std::move(*process), window, dropTarget};
}

void Close(Running& running, const char* who) {
  driver::Close(running.window);
  const std::optional<DWORD> code = driver::WaitExit(running.process, kStartTimeoutMs);
  if (!code) Fail("a program did not close");
  if (*code != 0) {
    std::printf("  %s ended with %lu\n", who, *code);
    Fail("a program failed on the drop route");
  }
}

PROCESS_MEMORY_COUNTERS_EX Memory(const driver::Process& process) {
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof(memory);
  if (!GetProcessMemoryInfo(process.Handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                            sizeof(memory))) {
    Fail("GetProcessMemoryInfo refused a program");
  }
  return memory;
}

// How long a window takes to answer while its batch runs: a thread of ours sends it WM_NULL
// every kProbeEveryMs and keeps each answer's time. A probe waits as long as a drop may take, so
// a window that does not answer counts with the whole of its stall.
class Probe {
 public:
  explicit Probe(HWND window)
      : window_(window),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        thread_(stop_ ? CreateThread(nullptr, 0, Run, this, 0, nullptr) : nullptr) {
    if (!thread_) Fail("cannot start the probe");
  }
  ~Probe() {
    CloseHandle(thread_);
    CloseHandle(stop_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // The answer times in seconds, once the probe has stopped.
  std::vector<double> Finish() {
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    return answers_;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<Probe*>(self)->Loop();
    return 0;
  }
  // One probe each kProbeEveryMs from the first; after a probe that took longer, the next at once.
  void Loop() {
    const double every = kProbeEveryMs / 1000.0;
    double next = Now();
    DWORD wait = 0;
    do {
      const double sent = Now();
      DWORD_PTR result = 0;
      SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kDropTimeoutMs, &result);
      const double answered = Now();
      answers_.push_back(answered - sent);
      next = std::max(next + every, answered);
      wait = static_cast<DWORD>(std::max(0.0, next - Now()) * 1000 + 0.5);
    } while (WaitForSingleObject(stop_, wait) == WAIT_TIMEOUT);
  }

  HWND window_;
  HANDLE stop_;
  HANDLE thread_;
  std::vector<double> answers_;
};

// The form's progress bar: it is among the form's children from the moment the form takes up a
// drop until the batch and its report are done. nullptr when there is none.
HWND FindProgressBar(HWND form) {
  for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[64];
    const int n = GetClassNameW(child, name, 64);
    if (n > 0 && CompareStringOrdinal(name, n, PROGRESS_CLASSW, -1, TRUE) == CSTR_EQUAL) {
      return child;
    }
  }
  return nullptr;
}

// How a drop's wait ended.
struct Waited {
  bool done = false;           // the batch ended; false when a message box holds it
  bool progressShown = false;  // the form showed its progress bar meanwhile
};

// Until the batch is done. A message box holds the batch until it is answered, and means a path
// failed, which the bench's files never do: then not done, at once. The wait looks at one window
// handle every kDonePollMs, so that it costs the program as little as the baseline's wait
// costs the baseline; a window without a progress bar (the baseline) is done once it is idle.
Waited WaitDone(const Running& running) {
  const double deadline = Now() + kDropTimeoutMs / 1000.0;
  const auto held = [&] {
    return driver::WaitMessageBox(running.process.Id(), 0) || !IsWindow(running.window) ||
           Now() > deadline;
  };
  const auto idle = [&] {
    while (!driver::WaitIdle(running.window, kBoxCheckMs)) {
      if (held()) return false;
    }
    return true;
  };
  Waited waited;
  if (!idle()) return waited;  // the drop taken up
  if (HWND bar = FindProgressBar(running.window)) {
    double check = Now() + kBoxCheckMs / 1000.0;
    while (IsWindow(bar)) {
      if (!waited.progressShown) waited.progressShown = IsWindowVisible(bar);
      if (Now() > check) {
        if (held()) return waited;
        check = Now() + kBoxCheckMs / 1000.0;
      }
      Sleep(kDonePollMs);
    }
  }
  waited.done = idle();
  return waited;
}

// Drops the paths and waits until the batch is done; seconds is the time from the posted drop.
// With answers, the window is probed meanwhile and the answer times are added to them.
Waited DropAndWait(const Running& running, const std::vector<std::wstring>& paths, const char* who,
                   double& seconds, std::vector<double>* answers) {
  if (driver::DropOn(running.dropTarget, paths) != driver::Drop::Delivered) {
    Fail("the drop was not delivered");
  }
  const double start = Now();
  std::optional<Probe> probe;
  if (answers) probe.emplace(running.window);
  const Waited waited = WaitDone(running);
  seconds = Now() - start;
  if (probe) {
    const std::vector<double> taken = probe->Finish();
    answers->insert(answers->end(), taken.begin(), taken.end());
  }
  if (auto box = driver::WaitMessageBox(running.process.Id(), 0)) {
    std::printf("  %s showed a message: %ls\n", who, box->text.c_str());
    Fail("a program reported a problem");
  }
  if (!waited.done) Fail("a program did not finish the drop");
  return waited;
}

std::vector<std::wstring> WidePaths(const std::vector<Text>& paths) {
  std::vector<std::wstring> wide;
  wide.reserve(paths.size());
  for (const Text& path : paths) wide.push_back(Wide(path));
  return wide;
}

struct DropRun {
  double seconds = 0;
  bool progressShown = false;
  SIZE_T idleWorkingSet = 0;    // before the drop, with the window shown
  SIZE_T peakWorkingSet = 0;    // since the start, read after the drop
  SIZE_T privateBytes = 0;      // private memory after the drop (under Wine: anonymous resident)
  std::vector<double> answers;  // the window's answer times; none for the baseline
};

// One drop in a fresh process. The programs' windows are probed while it runs; the baseline's,
// which answers nothing until its renames are done, is not.
DropRun RunDrop(const Target& target, const std::vector<Text>& paths) {
  const std::vector<std::wstring> wide = WidePaths(paths);
  Running running = Launch(target);
  DropRun run;
  run.idleWorkingSet = Memory(running.process).WorkingSetSize;
  run.progressShown =
      DropAndWait(running, wide, target.name, run.seconds, target.frameId ? &run.answers : nullptr)
          .progressShown;
  const PROCESS_MEMORY_COUNTERS_EX memory = Memory(running.process);
  run.peakWorkingSet = memory.PeakWorkingSetSize;
  run.privateBytes = memory.PagefileUsage;
  Close(running, target.name);
  return run;
}

// The local date-time as the bench's settings spell it ("yyyymmddhhnnss").
Text LocalStamp() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t buffer[32];
  const int n = std::swprintf(buffer, 32, L"%04u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay,
                              t.wHour, t.wMinute, t.wSecond);
  return stamp::FromW(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The names Kestrin gave the plain paths, in their order: each folder is listed once, and each
// path must have become its name with one stamp between earliest and latest, nothing else.
std::vector<Text> StampedByKestrin(const std::vector<Text>& plain, const Text& earliest,
                                   const Text& latest) {
  std::vector<Text> stamped;
  stamped.reserve(plain.size());
  std::map<Text, Text> named;  // of the folder in hand: the name without its stamp -> the name
  Text folder;
  for (const Text& path : plain) {
    const std::size_t slash = path.rfind(u'\\') + 1;
    if (path.compare(0, slash, folder) != 0 || folder.size() != slash) {
      folder = path.substr(0, slash);
      named.clear();
      WIN32_FIND_DATAW data;
      HANDLE search = FindFirstFileW(stamp::W(folder + u"*"), &data);
      if (search == INVALID_HANDLE_VALUE) Fail("cannot list a folder of the bench files");
      do {
        const Text name = stamp::FromW(data.cFileName, std::wcslen(data.cFileName));
        const std::size_t open = name.find(u'[');
        if (open == Text::npos) continue;  // ".", ".." and names Kestrin left
        const std::size_t close = name.find(u']', open);
        const Text time = name.substr(open + 1, close - open - 1);
        if (close == Text::npos || time < earliest || time > latest || time.size() != 14) {
          std::printf("  Kestrin gave %ls\n", data.cFileName);
          Fail("Kestrin's stamp is not the date-time of its drop");
        }
        named[name.substr(0, open) + name.substr(close + 1)] = name;
      } while (FindNextFileW(search, &data));
      FindClose(search);
    }
    const auto found = named.find(path.substr(slash));
    if (found == named.end() || Exists(path)) {
      std::printf("  Kestrin: %ls was not renamed\n", stamp::W(path));
      Fail("a program left files unrenamed");
    }
    stamped.push_back(folder + found->second);
  }
  return stamped;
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
  double renameOff = 0;  // GetFileAttributesExW and MoveFileExW back, as Ombrast does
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
// System calls per path: ntdll's calls of a drop, traced by Wine's relay in the program alone.

// Those that reach a file, a folder or a name, and the closing of any handle.
constexpr const char* kTracedCalls[] = {"NtCreateFile",
                                        "NtOpenFile",
                                        "NtQueryAttributesFile",
                                        "NtQueryFullAttributesFile",
                                        "NtQueryInformationFile",
                                        "NtSetInformationFile",
                                        "NtQueryDirectoryFile",
                                        "NtQueryVolumeInformationFile",
                                        "NtReadFile",
                                        "NtWriteFile",
                                        "NtFlushBuffersFile",
                                        "NtFsControlFile",
                                        "NtDeviceIoControlFile",
                                        "NtCreateSection",
                                        "NtClose"};

// The traced drops, one after another in one process: the first takes up what a program loads
// or reads once, the other two differ only in their number of paths.
constexpr std::size_t kWarmUpPaths = 10, kFewerPaths = 50, kMorePaths = 150;
constexpr std::size_t kTracedFiles = kWarmUpPaths + kFewerPaths + kMorePaths;

using CallCounts = std::map<std::string, double>;

// Wine writes the trace to the standard error it started this program with, which
// scripts/bench.sh sends to ROOT\work\trace.log; each line starts with its process's id.
class Trace {
 public:
  explicit Trace(const Text& path)
      : file_(CreateFileW(stamp::W(path), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (file_ == INVALID_HANDLE_VALUE) {
      Fail("no work\\trace.log: scripts/bench.sh sends this program's standard error there");
    }
    SetFilePointer(file_, 0, nullptr, FILE_END);
  }
  ~Trace() { CloseHandle(file_); }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // The traced calls of process pid written since the last time.
  CallCounts Take(DWORD pid) {
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file_, chunk, sizeof(chunk), &got, nullptr) && got > 0) {
      pending_.append(chunk, got);
    }
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "%04lx:", pid);
    const std::string call = "Call ntdll.";
    CallCounts counts;
    std::size_t line = 0;
    for (std::size_t end; (end = pending_.find('\n', line)) != std::string::npos; line = end + 1) {
      if (pending_.compare(line, std::strlen(prefix), prefix) != 0) continue;
      const std::size_t at = pending_.find(call, line);
      if (at == std::string::npos || at > end) continue;
      const std::size_t name = at + call.size();
      const std::size_t paren = pending_.find('(', name);
      if (paren < end) counts[pending_.substr(name, paren - name)] += 1;
    }
    pending_.erase(0, line);  // a line still being written waits for the next time
    return counts;
  }

 private:
  HANDLE file_;
  std::string pending_;
};

// Wine reads its trace settings when a process starts: the channels from the environment, the
// calls to trace from the registry.
class TraceSettings {
 public:
  TraceSettings() {
    std::wstring calls;
    for (const char* name : kTracedCalls) {
      calls += std::wstring(name, name + std::strlen(name)) + L";";
    }
    if (RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, calls.c_str(),
                        static_cast<DWORD>((calls.size() + 1) * sizeof(wchar_t))) !=
        ERROR_SUCCESS) {
      Fail("cannot set the calls Wine traces");
    }
  }
  ~TraceSettings() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue); }
  TraceSettings(const TraceSettings&) = delete;
  TraceSettings& operator=(const TraceSettings&) = delete;

  Running LaunchTraced(const Target& target) const {
    wchar_t before[256];
    const DWORD length = GetEnvironmentVariableW(kEnvironment, before, 256);
    SetEnvironmentVariableW(kEnvironment, L"-all,+pid,+relay");
    Running running = Launch(target);
    SetEnvironmentVariableW(kEnvironment, length > 0 && length < 256 ? before : nullptr);
    return running;
  }

 private:
  static constexpr const wchar_t* kKey = L"Software\\Wine\\Debug";
  static constexpr const wchar_t* kValue = L"RelayInclude";
  static constexpr const wchar_t* kEnvironment = L"WINEDEBUG";
};

struct Calls {
  const char* name;
  CallCounts perPath;
  double perPathTotal = 0;
  double perDrop = 0;  // what a later drop calls beyond its paths
  // The reads of facts a path may cost beyond the baseline's calls, which are the rename's:
  // the item's and the settings file's for the stamp programs, the item's for Ombrast.
  int factReads = 0;
};

double Total(const CallCounts& counts) {
  double total = 0;
  for (const auto& [name, count] : counts) total += count;
  return total;
}

// The three traced drops on paths, started from the first: per path is what the larger of the
// last two calls beyond the smaller, per path it has more.
Calls TraceDrops(const TraceSettings& settings, Trace& trace, const Target& target,
                 const std::vector<Text>& paths) {
  const auto part = [&](std::size_t from, std::size_t count) {
    return WidePaths({paths.begin() + from, paths.begin() + from + count});
  };
  Running running = settings.LaunchTraced(target);
  const DWORD pid = running.process.Id();
  double seconds = 0;
  DropAndWait(running, part(0, kWarmUpPaths), target.name, seconds, nullptr);
  trace.Take(pid);
  DropAndWait(running, part(kWarmUpPaths, kFewerPaths), target.name, seconds, nullptr);
  const CallCounts fewer = trace.Take(pid);
  DropAndWait(running, part(kWarmUpPaths + kFewerPaths, kMorePaths), target.name, seconds, nullptr);
  const CallCounts more = trace.Take(pid);
  Close(running, target.name);

  Calls calls{target.name, {}, 0, 0, 0};
  for (const auto& [name, count] : more) {
    const auto less = fewer.find(name);
    const double perPath = (count - (less == fewer.end() ? 0 : less->second)) /
                           static_cast<double>(kMorePaths - kFewerPaths);
    if (perPath != 0) calls.perPath[name] = perPath;
  }
  calls.perPathTotal = Total(calls.perPath);
  calls.perDrop = Total(fewer) - calls.perPathTotal * kFewerPaths;
  return calls;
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
// route and the sizes of the drop route; and the programs found there.
struct Bench {
  Text root;
  Text stampText;
  int runs = 0;
  std::vector<Size> sizes;
  Target dovrel, kestrin, ombrast, baselineOn, baselineOff;
  Text oneRename, oneRenameUi;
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
  const Text app = bench.root + u"\\app\\";
  bench.dovrel = {"Dovrel", app + u"Dovrel.exe", L"", L"Form1", kFrameId};
  bench.kestrin = {"Kestrin", app + u"Kestrin.exe", L"", L"Form1", kFrameId};
  bench.ombrast = {"Ombrast", app + u"Ombrast.exe", L"", L"Ombrast", kFrameId};
  const Text baseline = bench.root + u"\\tools\\bench_baseline.exe";
  const std::wstring plainEnd = L"\".txt\"",
                     stampedEnd = L"\"[" + Wide(bench.stampText) + L"].txt\"";
  bench.baselineOn = {"baseline", baseline, L" " + plainEnd + L" " + stampedEnd, L"BenchBaseline",
                      0};
  bench.baselineOff = {"baseline", baseline, L" " + stampedEnd + L" " + plainEnd, L"BenchBaseline",
                       0};
  bench.oneRename = bench.root + u"\\tools\\bench_one_rename.exe";
  bench.oneRenameUi = bench.root + u"\\tools\\bench_one_rename_ui.exe";
  return bench;
}

// One program's drops at one size.
struct ProgramDrops {
  const char* name = "";
  bool stamps = true;             // compared with the baseline that stamps, else with the other
  std::vector<double> seconds;    // one a drop
  std::vector<double> ratios;     // each drop's time over the baseline's drop just before it
  DropRun peak;                   // the drop with the highest peak working set
  std::vector<double> answers;    // of every drop
  std::size_t progressShown = 0;  // the drops that showed their progress

  void Keep(const DropRun& run, double baselineSeconds) {
    seconds.push_back(run.seconds);
    ratios.push_back(run.seconds / baselineSeconds);
    answers.insert(answers.end(), run.answers.begin(), run.answers.end());
    if (run.progressShown) ++progressShown;
    if (run.peakWorkingSet >= peak.peakWorkingSet) peak = run;
  }
};

struct DropResult {
  std::size_t n = 0;
  int rounds = 0;
  std::vector<double> baselineOn, baselineOff;  // the baseline stamping and removing, a round each
  DropRun baselinePeak;                         // the stamping drop with the highest peak
  ProgramDrops dovrel, kestrin, ombrast;
  Breakdown breakdown;
};

// The drop route at one size; then the breakdown on the same files. Under Wine a rename's own
// time drifts from one drop to the next by more than the programs add to it, so each program's
// drop is compared with the baseline's drop of the same kind made just before it: a round drops
// the files on the baseline stamping and removing, then on Dovrel and Ombrast, then on the
// baseline again, then on Kestrin and Ombrast, which takes Kestrin's stamps off as it takes
// Dovrel's.
DropResult MeasureDropRoute(const Bench& bench, const Size& size) {
  std::printf("measuring the drop of %zu files (%d round%s)...\n", size.n, size.rounds,
              size.rounds == 1 ? "" : "s");
  std::fflush(stdout);
  const Layout layout =
      MakeLayout(bench.root, Printf(L"n%06zu", size.n, 0), bench.stampText, size.n);
  DropResult r;
  r.n = size.n;
  r.rounds = size.rounds;
  r.dovrel.name = "Dovrel";
  r.kestrin.name = "Kestrin";
  r.ombrast.name = "Ombrast";
  r.ombrast.stamps = false;
  for (int round = 0; round < size.rounds; ++round) {
    // The baseline stamping and removing the files; the seconds of each.
    const auto baseline = [&] {
      const DropRun on = RunDrop(bench.baselineOn, layout.plain);
      Verify(layout.plain, layout.stamped, "baseline");
      r.baselineOn.push_back(on.seconds);
      if (on.peakWorkingSet >= r.baselinePeak.peakWorkingSet) r.baselinePeak = on;
      r.baselineOff.push_back(RunDrop(bench.baselineOff, layout.stamped).seconds);
      Verify(layout.stamped, layout.plain, "baseline");
      return std::pair{r.baselineOn.back(), r.baselineOff.back()};
    };

    const auto [on, off] = baseline();
    r.dovrel.Keep(RunDrop(bench.dovrel, layout.plain), on);
    Verify(layout.plain, layout.stamped, "Dovrel");
    r.ombrast.Keep(RunDrop(bench.ombrast, layout.stamped), off);
    Verify(layout.stamped, layout.plain, "Ombrast");

    const auto [onAgain, offAgain] = baseline();
    const Text earliest = LocalStamp();
    r.kestrin.Keep(RunDrop(bench.kestrin, layout.plain), onAgain);
    const std::vector<Text> stamped = StampedByKestrin(layout.plain, earliest, LocalStamp());
    r.ombrast.Keep(RunDrop(bench.ombrast, stamped), offAgain);
    Verify(stamped, layout.plain, "Ombrast");
  }
  r.breakdown = Measure(layout);
  return r;
}

// The system calls per path of the baseline (first) and each program, on the files of the call
// trace, which are put back afterwards.
std::vector<Calls> MeasureCalls(const Bench& bench) {
  std::printf("tracing the system calls of drops of %zu and %zu paths...\n", kFewerPaths,
              kMorePaths);
  std::fflush(stdout);
  const Layout layout = MakeLayout(bench.root, u"calls", bench.stampText, kTracedFiles);
  const TraceSettings settings;
  Trace trace(bench.root + u"\\work\\trace.log");
  const Calls baseline = TraceDrops(settings, trace, bench.baselineOn, layout.plain);
  Verify(layout.plain, layout.stamped, "baseline");
  if (baseline.perPathTotal <= 0) Fail("Wine traced no call of the baseline's renames");
  Calls ombrast = TraceDrops(settings, trace, bench.ombrast, layout.stamped);
  Verify(layout.stamped, layout.plain, "Ombrast");
  Calls dovrel = TraceDrops(settings, trace, bench.dovrel, layout.plain);
  Verify(layout.plain, layout.stamped, "Dovrel");
  RenameAll(layout.stamped, layout.plain);
  const Text earliest = LocalStamp();
  Calls kestrin = TraceDrops(settings, trace, bench.kestrin, layout.plain);
  const std::vector<Text> stamped = StampedByKestrin(layout.plain, earliest, LocalStamp());
  RenameAll(stamped, layout.plain);
  Verify(stamped, layout.plain, "putting Kestrin's files back");
  dovrel.factReads = kestrin.factReads = 2;
  ombrast.factReads = 1;
  return {baseline, dovrel, kestrin, ombrast};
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
    const double d = TimeStart(bench.dovrel.exe, quotedPlain);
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

double Baseline(const DropResult& r, const ProgramDrops& p) {
  return Median(p.stamps ? r.baselineOn : r.baselineOff);
}

// The programs of a result in the order of the report.
constexpr ProgramDrops DropResult::*kPrograms[] = {&DropResult::dovrel, &DropResult::kestrin,
                                                   &DropResult::ombrast};

bool ReportDropRoute(const std::vector<DropResult>& results) {
  std::printf(
      "\nDrop route: N files in folders of %zu dropped on the frame, from the posted drop\n"
      "until the batch is done; baseline = bench_baseline, a window that renames each dropped\n"
      "path with one MoveFileExW, dropped on and timed the same way, same files: stamping for\n"
      "Dovrel and Kestrin, removing for Ombrast (which takes off Dovrel's stamps and Kestrin's,\n"
      "so it has two drops a round). Seconds: median of the drops. Ratio: median of each\n"
      "drop's time over the baseline's drop of the same kind made just before it (the\n"
      "baseline runs twice a round), as Wine's rename time drifts from drop to drop. Every\n"
      "file checked renamed afterwards. The programs' windows are probed meanwhile (see\n"
      "Responsiveness); progress = the drops whose progress bar was seen shown.\n\n",
      kPerFolder);
  char goal[32];
  std::snprintf(goal, sizeof(goal), "goal <= %.1fx", kDropGoal);
  std::printf("%8s  %-8s %5s %11s %9s %11s %9s %6s %9s  %s\n", "N", "program", "drops", "program s",
              "us/path", "baseline s", "us/path", "ratio", "progress", goal);
  bool met = true;
  for (const DropResult& r : results) {
    for (ProgramDrops DropResult::*member : kPrograms) {
      const ProgramDrops* p = &(r.*member);
      const double program = Median(p->seconds);
      const double baseline = Baseline(r, *p);
      const double ratio = Median(p->ratios);
      met = met && ratio <= kDropGoal;
      char progress[16];
      std::snprintf(progress, sizeof(progress), "%zu/%zu", p->progressShown, p->seconds.size());
      std::printf("%8zu  %-8s %5zu %11.3f %9.1f %11.3f %9.1f %6.2f %9s  %s\n", r.n, p->name,
                  p->seconds.size(), program, PerPathUs(program, r.n), baseline,
                  PerPathUs(baseline, r.n), ratio, progress, Verdict(ratio <= kDropGoal));
    }
  }
  // The same yardstick against itself: the second stamping drop of a round over the first, and
  // the same for removing. How far these stray from 1 is how far Wine alone moves a ratio.
  std::printf(
      "\nThe baseline against itself (its second drop of a round over its first, same kind):\n");
  for (const DropResult& r : results) {
    for (const auto* drops : {&r.baselineOn, &r.baselineOff}) {
      std::vector<double> ratios;
      for (std::size_t i = 1; i < drops->size(); i += 2) {
        ratios.push_back((*drops)[i] / (*drops)[i - 1]);
      }
      const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
      std::printf("%8zu  %-9s median %.2f  lowest %.2f  highest %.2f\n", r.n,
                  drops == &r.baselineOn ? "stamping" : "removing", Median(ratios), *low, *high);
    }
  }
  return met;
}

bool ReportAnswers(const std::vector<DropResult>& results) {
  std::printf(
      "\nResponsiveness: while each drop runs, a thread of this program sends the form WM_NULL\n"
      "every %lu ms (SendMessageTimeoutW, SMTO_NORMAL) and times each answer, from the posted\n"
      "drop until the batch is done. A probe waits as long as a drop may, so a window that\n"
      "does not answer counts with its whole stall. All drops' probes of a size together.\n\n",
      kProbeEveryMs);
  char goal[32];
  std::snprintf(goal, sizeof(goal), "goal worst <= %.0f ms", kAnswerGoalMs);
  std::printf("%8s  %-8s %8s %12s %12s  %s\n", "N", "program", "probes", "worst ms", "p99 ms",
              goal);
  bool met = true;
  for (const DropResult& r : results) {
    for (ProgramDrops DropResult::*member : kPrograms) {
      const ProgramDrops* p = &(r.*member);
      const std::vector<double>& answers = p->answers;
      const double worst =
          answers.empty() ? 0 : *std::max_element(answers.begin(), answers.end()) * 1e3;
      const bool rowMet = !answers.empty() && worst <= kAnswerGoalMs;
      met = met && rowMet;
      std::printf("%8zu  %-8s %8zu %12.1f %12.1f  %s\n", r.n, p->name, answers.size(), worst,
                  Percentile(answers, 0.99) * 1e3, Verdict(rowMet));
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
  bool met = true;
  for (ProgramDrops DropResult::*member : kPrograms) {
    const double s = spread([&](const DropResult& r) { return Median((r.*member).seconds); });
    met = met && s <= kFlatGoal;
    std::printf("  %-8s %.2f  %s\n", (results.front().*member).name, s, Verdict(s <= kFlatGoal));
  }
  std::printf("  %-8s %.2f  (for reference)\n", "baseline",
              spread([](const DropResult& r) { return Median(r.baselineOn); }));
  return met;
}

const DropResult& Largest(const std::vector<DropResult>& results) {
  return *std::max_element(results.begin(), results.end(),
                           [](const DropResult& a, const DropResult& b) { return a.n < b.n; });
}

bool ReportMemory(const std::vector<DropResult>& results) {
  std::printf(
      "\nMemory of the drop route (working set read with GetProcessMemoryInfo; under Wine\n"
      "it is the Linux resident set of the process, Wine's own libraries included). The\n"
      "baseline loads the same window DLLs and holds the same drop, read in place. Of each\n"
      "program the drop with the highest peak.\n\n");
  std::printf("%8s  %-8s %14s %14s %14s %14s\n", "N", "program", "idle WS MiB", "peak WS MiB",
              "peak-idle MiB", "private MiB");
  for (const DropResult& r : results) {
    std::vector<std::pair<const char*, const DropRun*>> rows = {{"baseline", &r.baselinePeak}};
    for (ProgramDrops DropResult::*member : kPrograms) {
      rows.push_back({(r.*member).name, &(r.*member).peak});
    }
    for (const auto& [name, run] : rows) {
      std::printf("%8zu  %-8s %14.1f %14.1f %14.1f %14.1f\n", r.n, name, MiB(run->idleWorkingSet),
                  MiB(run->peakWorkingSet), MiB(run->peakWorkingSet - run->idleWorkingSet),
                  MiB(run->privateBytes));
    }
  }
  const DropResult& largest = Largest(results);
  const double dovrel = MiB(largest.dovrel.peak.peakWorkingSet);
  const double baseline = MiB(largest.baselinePeak.peakWorkingSet);
  const double ratio = dovrel / baseline;
  const bool met = ratio <= kMemoryGoal;
  std::printf(
      "  peak at %zu paths: Dovrel %.1f MiB, baseline %.1f MiB, ratio %.2f, goal <= %.1fx: %s\n",
      largest.n, dovrel, baseline, ratio, kMemoryGoal, Verdict(met));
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
    const double dovrel = Median(r.dovrel.seconds);
    std::printf("%8zu %10.2f %10.1f %10.1f %10.2f %10.1f %10.1f %8.1f %10.1f %8.1f\n", r.n,
                PerPathUs(b.dropRead, r.n), PerPathUs(b.facts, r.n), PerPathUs(b.settings, r.n),
                PerPathUs(b.date, r.n), PerPathUs(b.name, r.n), PerPathUs(b.renameOn, r.n),
                PerPathUs(sum, r.n), PerPathUs(dovrel, r.n), PerPathUs(dovrel - sum, r.n));
  }
  std::printf("\n%8s %10s %10s %16s %8s %10s %8s\n", "N", "drop read", "strip", "GetAttrEx+Move",
              "sum", "Ombrast", "rest");
  for (const DropResult& r : results) {
    const Breakdown& b = r.breakdown;
    const double sum = b.dropRead + b.strip + b.renameOff;
    const double ombrast = Median(r.ombrast.seconds);
    std::printf("%8zu %10.2f %10.1f %16.1f %8.1f %10.1f %8.1f\n", r.n, PerPathUs(b.dropRead, r.n),
                PerPathUs(b.strip, r.n), PerPathUs(b.renameOff, r.n), PerPathUs(sum, r.n),
                PerPathUs(ombrast, r.n), PerPathUs(ombrast - sum, r.n));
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

// The reads of facts: Wine's GetFileAttributes(Ex)W.
bool IsFactRead(const std::string& call) {
  return call == "NtQueryFullAttributesFile" || call == "NtQueryAttributesFile";
}

// A program's calls per path are the baseline's (the rename's) and at most its reads of facts.
bool CallsMet(const Calls& program, const Calls& baseline) {
  constexpr double kSlack = 0.005;  // the counts are averages over kMorePaths - kFewerPaths paths
  double reads = 0;
  for (const auto& [name, count] : program.perPath) {
    const auto base = baseline.perPath.find(name);
    const double beyond = count - (base == baseline.perPath.end() ? 0 : base->second);
    if (beyond <= kSlack) continue;
    if (!IsFactRead(name)) return false;
    reads += beyond;
  }
  return reads <= program.factReads + kSlack;
}

bool ReportCalls(const std::vector<Calls>& calls) {
  std::printf(
      "\nSystem calls per path on the drop route, counted by this program: ntdll's calls that\n"
      "reach a file, a folder or a name, and NtClose, traced by Wine's relay in each program\n"
      "alone (the lines Wine writes for that process are counted by name); one process takes\n"
      "a drop of %zu paths, then of %zu and of %zu. Per path = what the last drop calls\n"
      "beyond the one before, over the %zu paths it has more; per drop = the rest; beyond =\n"
      "per path beyond the baseline's one MoveFileExW. Goal: beyond the rename's calls, only\n"
      "reads of facts (NtQuery[Full]AttributesFile), at most the item's and the settings\n"
      "file's for Dovrel and Kestrin, the item's for Ombrast. Traced:\n",
      kWarmUpPaths, kFewerPaths, kMorePaths, kMorePaths - kFewerPaths);
  std::size_t column = 0;
  for (const char* name : kTracedCalls) {
    if (column + std::strlen(name) > 88) column = 0;
    std::printf("%s%s", column == 0 ? "\n  " : " ", name);
    column += std::strlen(name) + 1;
  }
  std::printf("\n\n%-10s %9s %9s %7s %6s  %s\n", "program", "per path", "per drop", "beyond",
              "goal", "per path, by call");
  bool met = true;
  for (const Calls& c : calls) {
    const bool isBaseline = &c == &calls.front();
    const bool rowMet = isBaseline || CallsMet(c, calls.front());
    met = met && rowMet;
    std::printf("%-10s %9.2f %9.2f %7.2f %6s ", c.name, c.perPathTotal, c.perDrop,
                c.perPathTotal - calls.front().perPathTotal, isBaseline ? "" : Verdict(rowMet));
    for (const auto& [name, count] : c.perPath) std::printf(" %s %.2f", name.c_str(), count);
    std::printf("\n");
  }
  return met;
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
  const std::vector<Calls> calls = MeasureCalls(bench);
  const Starts starts = MeasureCommandLine(bench);

  const bool dropMet = ReportDropRoute(results);
  const bool answersMet = ReportAnswers(results);
  const bool flatMet = ReportSizes(results);
  const bool memoryMet = ReportMemory(results);
  ReportBreakdown(results);
  const bool callsMet = ReportCalls(calls);
  const bool startMet = ReportCommandLine(starts, bench.runs);
  std::printf("\nGOAL drop route within %.1fx of the baseline at every N: %s\n", kDropGoal,
              Verdict(dropMet));
  std::printf("GOAL the form answers within %.0f ms throughout every drop: %s\n", kAnswerGoalMs,
              Verdict(answersMet));
  std::printf("GOAL drop route time per path flat across N: %s\n", Verdict(flatMet));
  std::printf("GOAL no system call per path beyond the rename's and the reads of facts: %s\n",
              Verdict(callsMet));
  std::printf("GOAL command line within %.1fx of the one-rename program: %s\n", kCommandLineGoal,
              Verdict(startMet));
  std::printf("GOAL Dovrel's peak working set within %.1fx of the baseline's at %zu paths: %s\n",
              kMemoryGoal, Largest(results).n, Verdict(memoryMet));
  return 0;
}
