// What the benchmark's measurements share: the targets, their start, their drops and their counts.
#include "bench_win.h"

#include <commctrl.h>  // PROGRESS_CLASSW
#include <shlobj.h>    // DROPFILES

#include <algorithm>
#include <cmath>
#include <deque>
#include <cstdio>
#include <cstring>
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

// The targets running now, ended by Fail: they share this program's output, which the script
// reads to its end.
std::vector<HANDLE>& RunningTargets() {
  static std::vector<HANDLE> targets;
  return targets;
}

}  // namespace

void Fail(const char* what) {
  std::printf("\nBENCHMARK FAILED: %s\n", what);
  std::fflush(stdout);
  for (HANDLE target : RunningTargets()) TerminateProcess(target, 1);
  ExitProcess(1);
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
  RunningTargets().push_back(process->Handle());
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
  std::optional<Counted> counted = Counted::Find(
      process->Handle(), L"\"" + target.exe + L"\"" + target.arguments, kStartTimeoutMs);
  if (!counted) Fail("cannot find where a target's CPU and memory are counted");
  const std::optional<Counts> idle = counted->Read();
  if (!idle) Fail("a target's CPU and memory cannot be read");
  return {&target, std::move(*process), counted, window, dropTarget, idle->resident};
}

void Close(Running& running) {
  driver::Close(running.window);
  const std::optional<DWORD> code = driver::WaitExit(running.process, kStartTimeoutMs);
  std::erase(RunningTargets(), running.process.Handle());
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

Counts CountsOf(const Running& running) {
  const std::optional<Counts> counts = running.counted ? running.counted->Read() : std::nullopt;
  if (!counts) Fail("a target's CPU and memory cannot be read");
  return *counts;
}

namespace {

// The wineserver of this prefix, found once; none on Windows.
const std::optional<Counted>& WineServer() {
  static const std::optional<Counted> server = Counted::WineServer();
  return server;
}

double ServerSeconds() {
  const std::optional<Counts> counts = WineServer() ? WineServer()->Read() : std::nullopt;
  return counts ? counts->cpuSeconds : 0;
}

// A drop's block in the target, made as the shell makes it: a DROPFILES header and the paths,
// wide, written into the target and posted to its drop target as WM_DROPFILES. The target
// cannot free memory another process made, so the block is freed here once the target has
// taken the drop: every drop then leaves the target as it found it.
class DropBlock {
 public:
  DropBlock(const Running& running, const std::vector<std::wstring>& paths) {
    RECT rect{};
    GetWindowRect(running.dropTarget, &rect);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    if (driver::DropTargetAt(centre) != running.dropTarget) return;
    POINT client = centre;
    ScreenToClient(running.dropTarget, &client);

    std::size_t chars = 1;
    for (const std::wstring& path : paths) chars += path.size() + 1;
    std::vector<BYTE> block(sizeof(DROPFILES) + chars * sizeof(wchar_t), 0);
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.pt = client;
    header.fWide = TRUE;
    std::memcpy(block.data(), &header, sizeof header);
    auto* names = reinterpret_cast<wchar_t*>(block.data() + sizeof(DROPFILES));
    for (const std::wstring& path : paths) {
      std::memcpy(names, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
      names += path.size() + 1;
    }

    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                           FALSE, running.process.Id());
    if (!process_) return;
    // A page-aligned block is what GlobalAlloc(GMEM_FIXED) memory looks like to GlobalLock, so
    // the target's DragQueryFile reads it as the HDROP the shell would have handed over.
    remote_ =
        VirtualAllocEx(process_, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    SIZE_T written = 0;
    posted_ = remote_ &&
              WriteProcessMemory(process_, remote_, block.data(), block.size(), &written) &&
              written == block.size() &&
              PostMessageW(running.dropTarget, WM_DROPFILES, reinterpret_cast<WPARAM>(remote_), 0);
  }
  ~DropBlock() {
    if (remote_) VirtualFreeEx(process_, remote_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  DropBlock(const DropBlock&) = delete;
  DropBlock& operator=(const DropBlock&) = delete;

  bool posted() const { return posted_; }

 private:
  HANDLE process_ = nullptr;
  void* remote_ = nullptr;
  bool posted_ = false;
};

// The times the file system reports renames in the folders of a drop's paths
// (ReadDirectoryChangesW on each folder, which under Wine is the kernel's inotify; Wine reports
// nothing of a folder's subfolders, so each folder is watched itself), from a thread of its own
// that takes the reports as they come: the first and the last since the watch began. A report
// may gather many renames; the last one's time is when the last rename had been made.
class RenameWatch {
 public:
  explicit RenameWatch(const std::vector<std::wstring>& paths)
      : stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        armed_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    for (const std::wstring& path : paths) {
      const std::wstring folder = path.substr(0, path.rfind(L'\\'));
      if (!folders_.empty() && folders_.back().name == folder) continue;
      folders_.emplace_back().name = folder;
    }
    if (!stop_ || !armed_) Fail("cannot watch the files");
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    if (!thread_ || WaitForSingleObject(armed_, kStartTimeoutMs) != WAIT_OBJECT_0 || failed_) {
      Fail("cannot watch the files' renames");
    }
  }
  ~RenameWatch() {
    if (thread_) Finish();
    CloseHandle(armed_);
    CloseHandle(stop_);
  }
  RenameWatch(const RenameWatch&) = delete;
  RenameWatch& operator=(const RenameWatch&) = delete;

  // Stops the watch, after a pause for a report still on its way: the first and last times.
  std::pair<double, double> Finish() {
    Sleep(kSettleMs);
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
    return {first_, last_};
  }

 private:
  static constexpr DWORD kSettleMs = 50;
  static constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;

  struct Folder {
    OVERLAPPED overlapped{};  // first, so that the completion finds its folder
    RenameWatch* watch = nullptr;
    std::wstring name;
    HANDLE handle = INVALID_HANDLE_VALUE;
    alignas(DWORD) BYTE buffer[2048];
  };

  static DWORD WINAPI Run(void* self) {
    static_cast<RenameWatch*>(self)->Loop();
    return 0;
  }
  static bool Arm(Folder& folder) {
    return ReadDirectoryChangesW(folder.handle, folder.buffer, sizeof(folder.buffer), FALSE,
                                 kChanges, nullptr, &folder.overlapped, Reported) != 0;
  }
  static void CALLBACK Reported(DWORD error, DWORD, OVERLAPPED* overlapped) {
    Folder& folder = *reinterpret_cast<Folder*>(overlapped);
    if (error == ERROR_OPERATION_ABORTED) {
      folder.watch->pending_--;
      return;
    }
    const double now = Now();
    if (folder.watch->first_ == 0) folder.watch->first_ = now;
    folder.watch->last_ = now;
    if (folder.watch->stopping_ || !Arm(folder)) folder.watch->pending_--;
  }
  // The reports come as calls of Reported on this thread while it waits alertably.
  void Loop() {
    for (Folder& folder : folders_) {
      folder.watch = this;
      folder.handle =
          CreateFileW(folder.name.c_str(), FILE_LIST_DIRECTORY,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
      if (folder.handle == INVALID_HANDLE_VALUE || !Arm(folder)) {
        failed_ = true;
        break;
      }
      ++pending_;
    }
    SetEvent(armed_);
    while (!failed_ && WaitForSingleObjectEx(stop_, INFINITE, TRUE) != WAIT_OBJECT_0) {
    }
    stopping_ = true;
    for (Folder& folder : folders_) {
      if (folder.handle != INVALID_HANDLE_VALUE) CancelIoEx(folder.handle, &folder.overlapped);
    }
    while (pending_ > 0 && SleepEx(kSettleMs, TRUE) == WAIT_IO_COMPLETION) {
    }
    for (Folder& folder : folders_) {
      if (folder.handle != INVALID_HANDLE_VALUE) CloseHandle(folder.handle);
    }
  }

  std::deque<Folder> folders_;  // a deque, so that each folder's OVERLAPPED stays where it is
  HANDLE stop_;
  HANDLE armed_;
  HANDLE thread_ = nullptr;
  bool failed_ = false, stopping_ = false;
  std::size_t pending_ = 0;
  double first_ = 0, last_ = 0;
};

}  // namespace

Dropped DropAndWait(const Running& running, const std::vector<std::wstring>& paths) {
  RenameWatch watch(paths);
  const double server = ServerSeconds();
  const double cpu = CountsOf(running).cpuSeconds;
  bool done = false;
  double start = 0, end = 0;
  {
    DropBlock block(running, paths);
    if (!block.posted()) Fail("the drop was not delivered");
    start = Now();
    done = WaitDone(running);
    end = Now();
  }
  Dropped dropped;
  dropped.seconds = end - start;
  dropped.cpuSeconds = CountsOf(running).cpuSeconds - cpu;
  dropped.serverSeconds = ServerSeconds() - server;
  const auto [first, last] = watch.Finish();
  dropped.toFirstRename = first > 0 ? first - start : 0;
  dropped.toLastRename = last > 0 ? last - start : 0;
  if (auto box = driver::WaitMessageBox(running.process.Id(), 0)) {
    std::printf("  %ls showed a message: %ls\n", running.target->name.c_str(), box->text.c_str());
    Fail("a program reported a problem");
  }
  if (!done) Fail("a program did not finish the drop");
  if (last == 0) Fail("the file system reported none of a drop's renames");
  return dropped;
}

}  // namespace bench
