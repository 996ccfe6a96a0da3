// What the benchmark's measurements share: figures, the files, the targets and their drops.
#include "bench_win.h"

#include <commctrl.h>  // PROGRESS_CLASSW

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <map>
#include <random>

namespace bench {

namespace {

// A drop of 100,000 paths takes minutes under Wine; the wait must outlast it.
constexpr DWORD kDropTimeoutMs = 60 * 60 * 1000;
// How often the wait for a batch looks for a message box, which would hold the batch.
constexpr DWORD kBoxCheckMs = 500;
// How often the wait looks whether the batch is done.
constexpr DWORD kDonePollMs = 2;
constexpr int kResamples = 4000;

std::wstring Printf(const wchar_t* format, std::size_t a, std::size_t b) {
  wchar_t buffer[128];
  const int n = std::swprintf(buffer, 128, format, a, b);
  return std::wstring(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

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

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::max<std::size_t>(rank, 1) - 1];
}

Interval Bootstrap(const std::vector<double>& values) {
  Interval interval;
  interval.median = Median(values);
  if (values.size() < 2) {
    interval.low = interval.high = interval.median;
    return interval;
  }
  std::mt19937 generator(20030314);
  std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
  std::vector<double> medians(kResamples), sample(values.size());
  for (double& median : medians) {
    for (double& value : sample) value = values[pick(generator)];
    median = Median(sample);
  }
  interval.low = Percentile(medians, 0.025);
  interval.high = Percentile(medians, 0.975);
  return interval;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void Fail(const char* what) {
  std::printf("\nBENCHMARK FAILED: %s\n", what);
  std::fflush(stdout);
  ExitProcess(1);
}

// ---------------------------------------------------------------------------------------------
// The files

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Layout MakeLayout(const std::wstring& root, const std::wstring& set, const std::wstring& stamp,
                  std::size_t n) {
  Layout layout;
  layout.plain.reserve(n);
  layout.stamped.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::wstring stem =
        root + L"\\files\\" + set + Printf(L"\\d%04zu\\f%06zu", i / kPerFolder, i);
    layout.plain.push_back(stem + L".txt");
    layout.stamped.push_back(stem + L"[" + stamp + L"].txt");
  }
  for (const std::wstring& path : layout.plain) {
    if (!Exists(path)) Fail("the bench files are missing: scripts/bench.sh creates them");
  }
  return layout;
}

void Verify(const std::vector<std::wstring>& from, const std::vector<std::wstring>& to,
            const char* who) {
  std::size_t missing = 0;
  for (std::size_t i = 0; i < to.size(); ++i) {
    if (!Exists(to[i]) || Exists(from[i])) {
      if (missing++ == 0) {
        std::printf("  %s: %ls was not renamed to %ls\n", who, from[i].c_str(), to[i].c_str());
      }
    }
  }
  if (missing != 0) {
    std::printf("  %s: %zu of %zu paths not renamed\n", who, missing, to.size());
    Fail("a program or the baseline left files unrenamed");
  }
}

void RenameAll(const std::vector<std::wstring>& from, const std::vector<std::wstring>& to) {
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (!MoveFileExW(from[i].c_str(), to[i].c_str(), 0)) Fail("cannot put a file name back");
  }
}

std::vector<std::wstring> StampedNames(const std::vector<std::wstring>& plain,
                                       const std::wstring& fileStamp, const std::wstring& earliest,
                                       const std::wstring& latest) {
  std::vector<std::wstring> stamped;
  stamped.reserve(plain.size());
  std::map<std::wstring, std::wstring> named;  // of the folder in hand: plain name -> name
  std::wstring folder;
  for (const std::wstring& path : plain) {
    const std::size_t slash = path.rfind(L'\\') + 1;
    if (folder.size() != slash || path.compare(0, slash, folder) != 0) {
      folder = path.substr(0, slash);
      named.clear();
      WIN32_FIND_DATAW data;
      HANDLE search = FindFirstFileW((folder + L"*").c_str(), &data);
      if (search == INVALID_HANDLE_VALUE) Fail("cannot list a folder of the bench files");
      do {
        const std::wstring name = data.cFileName;
        const std::size_t open = name.find(L'[');
        if (open == std::wstring::npos) continue;  // ".", ".." and names left plain
        const std::size_t close = name.find(L']', open);
        const std::wstring time =
            close == std::wstring::npos ? L"" : name.substr(open + 1, close - open - 1);
        if (time.size() != 14 || (time != fileStamp && (time < earliest || time > latest))) {
          std::printf("  a stamping drop gave %ls\n", data.cFileName);
          Fail("a stamp is neither the file's time nor the time of its drop");
        }
        named[name.substr(0, open) + name.substr(close + 1)] = name;
      } while (FindNextFileW(search, &data));
      FindClose(search);
    }
    const auto found = named.find(path.substr(slash));
    if (found == named.end() || Exists(path)) {
      std::printf("  %ls was not renamed\n", path.c_str());
      Fail("a stamping drop left files unrenamed");
    }
    stamped.push_back(folder + found->second);
  }
  return stamped;
}

std::wstring LocalStamp() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t buffer[32];
  const int n = std::swprintf(buffer, 32, L"%04u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay,
                              t.wHour, t.wMinute, t.wSecond);
  return std::wstring(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// ---------------------------------------------------------------------------------------------
// The targets

namespace {

// The child that takes files (DragAcceptFiles marks it), else the window itself.
HWND DropTargetOf(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (driver::ExStyle(child) & WS_EX_ACCEPTFILES) return child;
  }
  return (driver::ExStyle(window) & WS_EX_ACCEPTFILES) ? window : nullptr;
}

// The form's progress bar: among the form's children from the moment the form takes up a drop
// until the batch and its report are done. nullptr when there is none.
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

// Until the batch is done; false when a message box holds it (a path failed, which the bench's
// files never do) or the window is gone. The wait looks at one window handle every kDonePollMs,
// which costs the program nothing; a window without a progress bar (the baseline, which renames
// on its window's thread) is done once it is idle.
bool WaitDone(const Running& running) {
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
  if (!idle()) return false;  // the drop taken up
  if (HWND bar = FindProgressBar(running.window)) {
    double check = Now() + kBoxCheckMs / 1000.0;
    while (IsWindow(bar)) {
      if (Now() > check) {
        if (held()) return false;
        check = Now() + kBoxCheckMs / 1000.0;
      }
      Sleep(kDonePollMs);
    }
  }
  return idle();
}

}  // namespace

Running Launch(const Target& target, const wchar_t* wineDebug) {
  wchar_t before[256];
  const DWORD length = GetEnvironmentVariableW(L"WINEDEBUG", before, 256);
  if (wineDebug) SetEnvironmentVariableW(L"WINEDEBUG", wineDebug);
  std::optional<driver::Process> process =
      driver::Start(target.exe, L"\"" + target.exe + L"\"" + target.arguments, L"");
  if (wineDebug)
    SetEnvironmentVariableW(L"WINEDEBUG", length > 0 && length < 256 ? before : nullptr);
  if (!process) Fail("cannot start a program");
  HWND window = driver::WaitWindow(process->Id(), nullptr, nullptr, kStartTimeoutMs);
  if (!window) {
    DWORD code = 0;
    GetExitCodeProcess(process->Handle(), &code);
    std::printf("  %ls showed no window in %lu s (%s %lu)\n", target.name.c_str(),
                kStartTimeoutMs / 1000, code == STILL_ACTIVE ? "still running," : "ended with",
                code);
    Fail("a program showed no window");
  }
  HWND dropTarget = DropTargetOf(window);
  if (!dropTarget || !driver::WaitIdle(window, kStartTimeoutMs)) {
    Fail("a window takes no files or hangs");
  }
  return {&target, std::move(*process), window, dropTarget};
}

void Close(Running& running) {
  driver::Close(running.window);
  const std::optional<DWORD> code = driver::WaitExit(running.process, kStartTimeoutMs);
  if (!code) Fail("a program did not close");
  if (*code != 0) {
    std::printf("  %ls ended with %lu\n", running.target->name.c_str(), *code);
    Fail("a program failed on the drop route");
  }
}

void Arrange(const std::vector<Running*>& windows) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  int x = 0, y = 0, rowHeight = 0;
  for (Running* running : windows) {
    const RECT rect = driver::ScreenRect(running->window);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (x > 0 && x + w > width) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
    }
    SetWindowPos(running->window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    x += w;
    rowHeight = std::max(rowHeight, h);
  }
  for (Running* running : windows) {
    if (!driver::WaitIdle(running->window, kStartTimeoutMs)) Fail("a window hangs");
    const RECT rect = driver::ScreenRect(running->dropTarget);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    if (driver::DropTargetAt(centre) != running->dropTarget) {
      std::printf("  %ls's drop target is covered\n", running->target->name.c_str());
      Fail("the windows do not fit side by side on the screen");
    }
  }
}

double CpuSeconds(const driver::Process& process) {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(process.Handle(), &created, &ended, &kernel, &user)) {
    Fail("GetProcessTimes refused a program");
  }
  const auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) /
           1e7;
  };
  return seconds(kernel) + seconds(user);
}

Dropped DropAndWait(const Running& running, const std::vector<std::wstring>& paths) {
  const double cpu = CpuSeconds(running.process);
  if (driver::DropOn(running.dropTarget, paths) != driver::Drop::Delivered) {
    Fail("the drop was not delivered");
  }
  const double start = Now();
  const bool done = WaitDone(running);
  Dropped dropped{Now() - start, CpuSeconds(running.process) - cpu};
  if (auto box = driver::WaitMessageBox(running.process.Id(), 0)) {
    std::printf("  %ls showed a message: %ls\n", running.target->name.c_str(), box->text.c_str());
    Fail("a program reported a problem");
  }
  if (!done) Fail("a program did not finish the drop");
  return dropped;
}

}  // namespace bench
