// One window procedure for the three programs' main windows: it forwards each message to its
// handler, and runs each drop through the program's route on a thread of its own, one drop
// after another, with its progress shown while it runs.
#include "drop_form_win.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>

#include "fs_win.h"
#include "taskbar_win.h"
#include "wide_win.h"

namespace stamp {
namespace {

LRESULT CALLBACK DropFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
  switch (message) {
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_DROPFILES:
      return SendMessageW(GetParent(frame), WM_DROPFILES, wParam, lParam);
    case WM_NCDESTROY:
      RemoveWindowSubclass(frame, DropFrameProc, 0);
      break;
  }
  return DefSubclassProc(frame, message, wParam, lParam);
}

// Hands each name of a drop's list to take, with its length: the names follow one another, each
// ended by a 0, and an empty name ends the list. Nothing at or beyond end is read; a name that
// end cuts short is not taken: it is no whole name, and may name another item.
template <typename Char, typename Take>
void WalkNames(const BYTE* first, const BYTE* end, Take take) {
  const auto readable = [end](const Char* at) {
    return reinterpret_cast<const BYTE*>(at) < end &&
           static_cast<std::size_t>(end - reinterpret_cast<const BYTE*>(at)) >= sizeof(Char);
  };
  for (const auto* name = reinterpret_cast<const Char*>(first); readable(name) && *name != 0;) {
    std::size_t length = 0;
    while (readable(name + length) && name[length] != 0) ++length;
    if (!readable(name + length)) return;
    take(name, length);
    name += length + 1;
  }
}

// A guard page faults on its first read: it is how a thread's stack grows.
bool ReadableProtection(DWORD protection) {
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  return (protection & PAGE_GUARD) == 0 && (protection & kReadable) != 0;
}

// How many bytes of a drop's block, from block on, may be read: its size where the system knows
// it, as for the blocks the shell allocates; else the rest of the committed, readable region that
// holds it, as for a block written into the process from outside. 0 when neither is had.
std::size_t ReadableBytes(HDROP drop, const void* block) {
  if (const SIZE_T size = GlobalSize(drop)) return size;
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(block, &region, sizeof(region)) != sizeof(region) ||
      region.State != MEM_COMMIT || !ReadableProtection(region.Protect)) {
    return 0;
  }
  const auto* regionEnd = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
  return static_cast<std::size_t>(regionEnd - static_cast<const BYTE*>(block));
}

// Messages of the form's own: a batch's thread is done; the progress is looked at anew.
constexpr UINT kBatchDone = WM_APP + 2;
constexpr UINT_PTR kProgressTimer = 1;
// The progress shows once a batch has run this long, and is updated this often: a short drop
// shows nothing, and a long one costs its batch nothing measurable.
constexpr ULONGLONG kProgressDelayMs = 500;
constexpr UINT kProgressEveryMs = 50;

// The main window's state. Drops are taken up at once and run one after another, each whole, in
// the order they came, on a thread of their own: the window keeps answering while a batch runs.
struct DropForm {
  Form form;
  const DropFormDesign* design;
  DropFormHandler* handler;
  std::deque<HDROP> queued;  // drops waiting for the batch in hand: the shell's blocks as given
  HANDLE batch = nullptr;    // the thread of the batch in hand
  HDROP running = nullptr;   // its drop, which the thread reads and ends
  std::unique_ptr<BatchProgress> progress;
  ULONGLONG started = 0;
  bool progressShown = false;
  bool closing = false;  // the window was closed during a batch: it goes when the batch ends
  TaskbarProgress taskbar;
};

LRESULT OnCreate(DropForm& self) {
  BuildControls(self.form);
  MakeDropFrame(GetDlgItem(self.form.hwnd, self.design->frameId));
  self.handler->OnWindow(self.form.hwnd);
  return 0;
}

const ControlLayout* FrameLayout(const DropForm& self) {
  for (const ControlLayout& control : self.form.layout.controls) {
    if (control.id == self.design->frameId) return &control;
  }
  return nullptr;
}

void PlaceProgress(DropForm& self) {
  if (const ControlLayout* frame = FrameLayout(self)) {
    for (const ControlLayout& control : ProgressLayout(*frame)) PlaceControl(self.form, control);
  }
}

// The controls exist, hidden at first, for as long as a batch runs or waits: their presence
// tells a look from outside that the window is not done with what was dropped on it.
void AddProgress(DropForm& self) {
  const ControlLayout* frame = FrameLayout(self);
  if (!frame) return;
  for (const ControlLayout& control : ProgressLayout(*frame)) {
    AddControl(self.form, control, false);
  }
  PlaceProgress(self);
  // Above the frame, which is a sibling drawn before them.
  for (const ControlLayout& control : ProgressLayout(*frame)) {
    SetWindowPos(GetDlgItem(self.form.hwnd, control.id), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void UpdateProgress(DropForm& self) {
  if (!self.progress || GetTickCount64() - self.started < kProgressDelayMs) return;
  const std::size_t total = self.progress->total;
  const std::size_t done = self.progress->done;
  HWND bar = GetDlgItem(self.form.hwnd, kProgressBarId);
  HWND count = GetDlgItem(self.form.hwnd, kProgressCountId);
  // The bar's range is 16 bits wide on older systems: it is given in thousandths.
  const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 0;
  SendMessageW(bar, PBM_SETRANGE32, 0, 1000);
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(permille), 0);
  const Text text = ProgressText(done, total);
  SetWindowTextW(count, W(text));
  if (!self.progressShown) {
    ShowWindow(bar, SW_SHOWNA);
    ShowWindow(count, SW_SHOWNA);
    self.progressShown = true;
  }
  self.taskbar.Show(self.form.hwnd, done, total);
}

void RemoveProgress(DropForm& self) {
  KillTimer(self.form.hwnd, kProgressTimer);
  DestroyWindow(GetDlgItem(self.form.hwnd, kProgressBarId));
  DestroyWindow(GetDlgItem(self.form.hwnd, kProgressCountId));
  self.taskbar.End(self.form.hwnd);
  self.progressShown = false;
}

DWORD WINAPI RunBatch(void* state) {
  auto& self = *static_cast<DropForm*>(state);
  {
    const DroppedPaths dropped(self.running);
    self.handler->OnDrop(dropped.paths(), *self.progress);
  }
  PostMessageW(self.form.hwnd, kBatchDone, 0, 0);
  return 0;
}

void SetBusy(DropForm& self, bool busy) {
  // Save ends the program, which would cut the batch: the form's button waits for it.
  HWND button = self.design->defaultButtonId != 0
                    ? GetDlgItem(self.form.hwnd, self.design->defaultButtonId)
                    : nullptr;
  if (button) EnableWindow(button, !busy);
  if (!busy && GetActiveWindow() == self.form.hwnd) FocusFirstControl(self.form.hwnd);
}

void StartNextBatch(DropForm& self) {
  if (self.batch || self.queued.empty()) return;
  self.running = self.queued.front();
  self.queued.pop_front();
  self.progress = std::make_unique<BatchProgress>();
  self.started = GetTickCount64();
  AddProgress(self);
  SetBusy(self, true);
  SetTimer(self.form.hwnd, kProgressTimer, kProgressEveryMs, nullptr);
  self.batch = CreateThread(nullptr, 0, RunBatch, &self, 0, nullptr);
  // Without a thread of its own the batch runs here, as a drop always could.
  if (!self.batch) RunBatch(&self);
}

std::size_t ReleaseQueued(DropForm& self) {
  std::size_t paths = 0;
  for (HDROP drop : self.queued) paths += DroppedPaths(drop).paths().size();
  self.queued.clear();
  return paths;
}

void OnDrop(DropForm& self, HDROP drop) {
  if (self.closing) {
    DragFinish(drop);
    return;
  }
  self.queued.push_back(drop);
  StartNextBatch(self);
}

void OnBatchDone(DropForm& self) {
  if (self.batch) {
    WaitForSingleObject(self.batch, INFINITE);
    CloseHandle(self.batch);
    self.batch = nullptr;
  }
  self.running = nullptr;
  RemoveProgress(self);
  SetBusy(self, false);
  if (!self.closing) {
    self.progress.reset();
    StartNextBatch(self);
    return;
  }
  // The batch ended before it saw the close: the drops behind it are reported here.
  if (!self.progress->stopped && self.progress->queuedPaths > 0) {
    FailureList left;
    left.LeaveUnchanged(self.progress->queuedPaths);
    self.handler->OnLeftByClose(left);
  }
  self.progress.reset();
  DestroyWindow(self.form.hwnd);
}

// Closing during a batch stops it after the path in hand; the drops behind it are not started.
bool OnClose(DropForm& self) {
  if (!self.batch) return false;
  if (!self.closing) {
    self.closing = true;
    self.progress->queuedPaths = ReleaseQueued(self);
    self.progress->stop = true;
  }
  return true;
}

LRESULT CALLBACK DropFormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DropForm* self = FormState<DropForm>(hwnd, message, lParam);
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(*self);
    case WM_DROPFILES:
      OnDrop(*self, reinterpret_cast<HDROP>(wParam));
      return 0;
    case kBatchDone:
      OnBatchDone(*self);
      return 0;
    case WM_TIMER:
      if (wParam == kProgressTimer) UpdateProgress(*self);
      return 0;
    case WM_SETCURSOR:
      if (self->batch && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_COMMAND:
      if (!self->batch) self->handler->OnCommand(hwnd, LOWORD(wParam));
      return 0;
    case WM_DPICHANGED: {
      const LRESULT result = FormMessage(self->form, message, wParam, lParam);
      PlaceProgress(*self);
      return result;
    }
    case WM_CLOSE:
      if (OnClose(*self)) return 0;
      break;
    case WM_DESTROY:
      ReleaseQueued(*self);
      self->handler->OnWindow(nullptr);
      PostQuitMessage(0);
      return 0;
  }
  return FormMessage(self->form, message, wParam, lParam);
}

}  // namespace

HWND ShowDropForm(const DropFormDesign& design, DropFormHandler& handler, int show) {
  RegisterFormClass(design.className, DropFormProc);
  static DropForm self;
  self.form.layout = design.layout;
  self.form.defaultButtonId = design.defaultButtonId;
  self.design = &design;
  self.handler = &handler;
  HWND hwnd =
      CreateForm(self.form, design.className, kFixedWindowStyle | WS_MINIMIZEBOX, nullptr, &self);
  if (hwnd) ShowWindow(hwnd, show);
  return hwnd;
}

void MakeDropFrame(HWND frame) {
  SetWindowSubclass(frame, DropFrameProc, 0, 0);
  DragAcceptFiles(frame, TRUE);
  LetDropsThrough(frame);
}

bool LetDropsThrough(HWND window) {
  using ChangeFilter = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
  static const auto changeFilter =
      SystemFunction<ChangeFilter>(L"user32.dll", "ChangeWindowMessageFilterEx");
  if (!changeFilter) return false;
  // WM_COPYGLOBALDATA, which the shell sends with a drop's block.
  constexpr UINT kCopyGlobalData = 0x0049;
  bool allowed = true;
  for (const UINT message : {UINT{WM_DROPFILES}, UINT{WM_COPYDATA}, kCopyGlobalData}) {
    allowed = changeFilter(window, message, MSGFLT_ALLOW, nullptr) && allowed;
  }
  return allowed;
}

DroppedPaths::DroppedPaths(HDROP drop) : drop_(drop), block_(GlobalLock(drop)) {
  if (!block_) return;
  const auto* base = static_cast<const BYTE*>(block_);
  const std::size_t size = ReadableBytes(drop, block_);
  if (size < sizeof(DROPFILES)) return;
  DROPFILES header;
  std::memcpy(&header, base, sizeof(header));
  // A list must start after the header and within the block; a UTF-16 one on a character's
  // boundary, as its names are read in place.
  if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size) return;
  const BYTE* first = base + header.pFiles;
  const BYTE* end = base + size;
  if (header.fWide) {
    if (reinterpret_cast<std::uintptr_t>(first) % alignof(char16_t) != 0) return;
    WalkNames<char16_t>(first, end, [this](const char16_t* name, std::size_t length) {
      views_.emplace_back(name, length);
    });
    return;
  }
  WalkNames<char>(first, end, [this](const char* name, std::size_t length) {
    converted_.push_back(DecodeAnsiMarked(std::string_view(name, length)));
  });
  for (const Text& path : converted_) views_.emplace_back(path);
}

DroppedPaths::~DroppedPaths() {
  if (block_) GlobalUnlock(drop_);
  DragFinish(drop_);
}

}  // namespace stamp
