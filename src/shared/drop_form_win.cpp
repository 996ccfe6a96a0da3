// One window procedure for the programs' main windows: it forwards each message to its
// handler, and runs each drop as a batch on a thread of its own, one after another, with its
// progress shown while it runs. The window goes only when no batch runs and every report has
// been answered, and the program never ends in the middle of a batch.
#include "drop_form_win.h"

#include <commctrl.h>

#include <deque>
#include <memory>
#include <utility>

#include "clipboard_win.h"
#include "fs_win.h"
#include "program_win.h"
#include "report_win.h"
#include "sendto_win.h"
#include "taskbar_win.h"
#include "texts.h"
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

constexpr UINT_PTR kProgressTimer = 1;
// The progress shows once a batch has run this long, and is updated this often: a short drop
// shows nothing, and a long one costs its batch nothing measurable.
constexpr ULONGLONG kProgressDelayMs = 500;
constexpr UINT kProgressEveryMs = 50;

// The main window's state, all of it the window's thread's. Drops are taken up at once and run
// one after another, each whole, in the order they came; the job in hand is the only state its
// thread shares (drop_job_win.h).
struct DropForm {
  Form form;
  const DropFormDesign* design = nullptr;
  DropFormHandler* handler = nullptr;
  std::deque<BatchInput> waiting;  // the drops behind the job in hand
  std::unique_ptr<DropJob> job;
  // A box of the window's own is up (a batch's, or a report): the window is disabled by it, not
  // by another window, and drops still queue.
  bool boxUp = false;
  bool jobBoxUp = false;  // the job's own box: the job stays until it is answered
  // A report of the window's own is up: the window is still busy until it is answered.
  bool reporting = false;
  // The window was closed while busy: it goes once the last report is answered, and every path
  // given meanwhile is counted as left unchanged.
  bool closeRequested = false;
  std::size_t leftByClose = 0;
  std::size_t leftReported = 0;
  ULONGLONG started = 0;
  bool progressShown = false;
  bool endBlocked = false;    // the session's end is held with a reason
  bool sessionEnded = false;  // the system ends the program: no box is shown any more
  // The renames of the last batch that renamed anything, for as long as the window is open: a
  // take-back reverses them, and its own renames become the batch to take back next.
  RenameLog lastBatch;
  TaskbarProgress taskbar;
};

bool Busy(const DropForm& self) { return self.job || self.reporting; }

// The window menu's own items, above 閉じる: a window-menu command's low four bits are the
// system's.
constexpr UINT kTakeBackCommand = 0x0110;
constexpr UINT kPasteCommand = 0x0120;
constexpr UINT kSendToCommand = 0x0130;

void AddWindowMenu(HWND hwnd) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!menu) return;
  int close = -1;
  for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
    if (GetMenuItemID(menu, i) == SC_CLOSE) close = i;
  }
  const auto at = static_cast<UINT>(close >= 0 ? close : GetMenuItemCount(menu));
  const UINT by = MF_BYPOSITION;
  InsertMenuW(menu, at, by | MF_STRING, kTakeBackCommand, W(texts::kMenuUndo));
  InsertMenuW(menu, at + 1, by | MF_STRING, kPasteCommand, W(texts::kMenuPaste));
  InsertMenuW(menu, at + 2, by | MF_STRING, kSendToCommand, W(texts::kMenuSendTo));
  InsertMenuW(menu, at + 3, by | MF_SEPARATOR, 0, nullptr);
}

LRESULT OnCreate(DropForm& self) {
  BuildControls(self.form);
  MakeDropFrame(GetDlgItem(self.form.hwnd, self.design->frameId));
  AddWindowMenu(self.form.hwnd);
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

// The controls exist, hidden at first, for as long as a batch runs, waits or reports: their
// presence tells a look from outside that the window is not done with what was dropped on it.
void AddProgress(DropForm& self) {
  const ControlLayout* frame = FrameLayout(self);
  if (!frame || GetDlgItem(self.form.hwnd, kProgressBarId)) return;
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

// The session's end waits for a running batch: Windows names the program with this reason and
// lets the user choose. The calls came with Windows Vista.
void BlockEnd(DropForm& self, const Text& reason) {
  using Create = BOOL(WINAPI*)(HWND, LPCWSTR);
  static const auto create = SystemFunction<Create>(L"user32.dll", "ShutdownBlockReasonCreate");
  if (create && create(self.form.hwnd, W(reason))) self.endBlocked = true;
}

void UnblockEnd(DropForm& self) {
  if (!self.endBlocked) return;
  using Destroy = BOOL(WINAPI*)(HWND);
  static const auto destroy = SystemFunction<Destroy>(L"user32.dll", "ShutdownBlockReasonDestroy");
  if (destroy) destroy(self.form.hwnd);
  self.endBlocked = false;
}

Text EndBlockedReason(const BatchProgress& progress) {
  return texts::kRenamingBefore + ProgressText(progress.done, progress.total) +
         texts::kRenamingAfter;
}

void UpdateProgress(DropForm& self) {
  if (!self.job) return;
  const BatchProgress& progress = self.job->progress();
  if (self.endBlocked) BlockEnd(self, EndBlockedReason(progress));
  if (GetTickCount64() - self.started < kProgressDelayMs) return;
  const std::size_t total = progress.total;
  const std::size_t done = progress.done;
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

void SetBusy(DropForm& self, bool busy) {
  // Save ends the program, which would cut the batch: the form's button waits for it.
  HWND button = self.design->defaultButtonId != 0
                    ? GetDlgItem(self.form.hwnd, self.design->defaultButtonId)
                    : nullptr;
  if (button) EnableWindow(button, !busy);
  if (!busy && GetActiveWindow() == self.form.hwnd) FocusFirstControl(self.form.hwnd);
}

// A report of the window's own, modal to it; the window stays busy while it is up.
void Report(DropForm& self, const FailureList& failures, const PathList& fellBack = {}) {
  if ((failures.empty() && fellBack.empty()) || self.sessionEnded) return;
  const bool wasUp = self.boxUp, wasReporting = self.reporting;
  self.boxUp = self.reporting = true;
  ShowReport(self.form.hwnd, BatchReport(failures, ErrorText, fellBack));
  self.boxUp = wasUp;
  self.reporting = wasReporting;
}

// The paths the close left that no report has counted yet, counted now.
std::size_t TakeLeftByClose(DropForm& self) {
  const std::size_t left = self.leftByClose - self.leftReported;
  self.leftReported = self.leftByClose;
  return left;
}

std::size_t ReleaseWaiting(DropForm& self) {
  std::size_t paths = 0;
  for (BatchInput& input : self.waiting) paths += input.CountAndRelease();
  self.waiting.clear();
  return paths;
}

void StartNext(DropForm& self);

// The window was closed while busy, and nothing runs or reports any more: every path left by
// the close that no report has counted yet is counted now, then the window goes.
void FinishClose(DropForm& self) {
  while (self.leftByClose > self.leftReported) {
    FailureList left;
    left.LeaveUnchanged(TakeLeftByClose(self));
    Report(self, left);
  }
  RemoveProgress(self);
  DestroyWindow(self.form.hwnd);
}

// After the job's thread is joined: its report (with the paths a close left), then the next.
void EndJob(DropForm& self) {
  self.job->Join();
  FailureList failures = self.job->result().failures;
  const PathList fellBack = self.job->result().fellBack;
  if (!self.job->renames().empty() || self.job->takesBack()) {
    self.lastBatch = std::move(self.job->renames());
  }
  self.job.reset();
  UnblockEnd(self);
  if (self.closeRequested) failures.LeaveUnchanged(TakeLeftByClose(self));
  Report(self, failures, fellBack);
  if (self.closeRequested) return FinishClose(self);
  StartNext(self);
}

void StartNext(DropForm& self) {
  while (!self.job && !self.waiting.empty() && !self.closeRequested) {
    BatchInput input = std::move(self.waiting.front());
    self.waiting.pop_front();
    if (input.takesBack() && self.lastBatch.empty()) continue;
    AddProgress(self);
    SetBusy(self, true);
    self.job = input.takesBack()
                   ? std::make_unique<DropJob>(self.form.hwnd, std::exchange(self.lastBatch, {}))
                   : std::make_unique<DropJob>(self.form.hwnd, std::move(input), *self.handler);
    std::uint32_t error = 0;
    if (self.job->Start(error)) {
      self.started = GetTickCount64();
      SetTimer(self.form.hwnd, kProgressTimer, kProgressEveryMs, nullptr);
      return;
    }
    // Without a thread of its own the batch does not run: its paths are left as they are.
    const FailureList refused = self.job->input().Refuse(error);
    self.job.reset();
    Report(self, refused);
    if (self.closeRequested) return FinishClose(self);
  }
  if (!Busy(self)) {
    RemoveProgress(self);
    SetBusy(self, false);
  }
}

// A drop, a paste or a take-back waits its turn behind the batch in hand.
void Queue(DropForm& self, BatchInput input) {
  if (self.closeRequested) {
    self.leftByClose += input.CountAndRelease();
    return;
  }
  self.waiting.push_back(std::move(input));
  if (!Busy(self)) StartNext(self);
}

void QueueDrop(DropForm& self, HDROP drop) {
  BatchInput input(drop);
  // A modal window of the program (the settings) has disabled this one: its Save ends the
  // program, which no batch may outlive. A box of the window's own disables it too; drops
  // then wait their turn.
  if (!IsWindowEnabled(self.form.hwnd) && !self.boxUp) return;
  Queue(self, std::move(input));
}

void ChooseSendTo(DropForm& self) {
  const ShortcutResult result = ToggleSendTo(kProgramName);
  if (result.error == 0) return;
  ShowMessage(self.form.hwnd, Text(texts::kSendToFailed) + u"\r\n" + ErrorText(result.error),
              kProgramName, MB_ICONERROR);
}

// The window menu's items and their keys, Ctrl+Z and Ctrl+V. None while a modal window of the
// program is open: its loop takes no keys, and the menu of a disabled window does not open.
bool OnOwnCommand(DropForm& self, UINT id) {
  switch (id) {
    case kTakeBackCommand:
      if (!self.lastBatch.empty() || Busy(self)) Queue(self, BatchInput::TakeBackRequest());
      return true;
    case kPasteCommand:
      if (std::vector<Text> paths = ClipboardPaths(self.form.hwnd); !paths.empty()) {
        Queue(self, BatchInput(std::move(paths)));
      }
      return true;
    case kSendToCommand:
      ChooseSendTo(self);
      return true;
  }
  return false;
}

// The window menu shows what each item would do now.
void OnInitWindowMenu(DropForm& self, HMENU menu) {
  const bool canTakeBack = !self.closeRequested && (!self.lastBatch.empty() || Busy(self));
  EnableMenuItem(menu, kTakeBackCommand, MF_BYCOMMAND | (canTakeBack ? MF_ENABLED : MF_GRAYED));
  const bool canPaste = !self.closeRequested && ClipboardHasPaths(self.form.hwnd);
  EnableMenuItem(menu, kPasteCommand, MF_BYCOMMAND | (canPaste ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, kSendToCommand,
                MF_BYCOMMAND | (SendToHasShortcut(kProgramName) ? MF_CHECKED : MF_UNCHECKED));
}

void OnJobNeedsBox(DropForm& self) {
  const DropJob::BoxRequest* request = self.job ? self.job->TakeBox() : nullptr;
  if (!request) return;
  self.boxUp = self.jobBoxUp = true;
  if (!self.sessionEnded) {
    ShowMessage(self.form.hwnd, request->text, request->title, request->icon);
  }
  self.boxUp = self.jobBoxUp = false;
  self.job->AnswerBox();
  // The batch may have ended while its box was up (the session's end released it).
  if (self.job->finished()) EndJob(self);
}

void OnJobDone(DropForm& self) {
  if (self.job && self.job->finished() && !self.jobBoxUp) EndJob(self);
}

// Closing while busy stops the batch after the path in hand; the drops behind it are not
// started, and the window goes when the last report is answered.
bool OnClose(DropForm& self) {
  if (!Busy(self)) return false;
  if (!self.closeRequested) {
    self.closeRequested = true;
    self.leftByClose += ReleaseWaiting(self);
    if (self.job) self.job->Stop();
  }
  return true;
}

// The session may end only when no batch runs; asked while one does, the window says why it
// waits.
LRESULT OnQueryEndSession(DropForm& self) {
  if (!self.job) return TRUE;
  BlockEnd(self, EndBlockedReason(self.job->progress()));
  return FALSE;
}

// The session ends anyway: the batch stops after the path in hand and is joined before this
// returns, when the system may end the program; no box is shown any more, the drops that wait
// are not started, and the program ends of itself should the system not end it.
void OnEndSession(DropForm& self, bool ending) {
  if (!ending) {
    UnblockEnd(self);
    return;
  }
  self.sessionEnded = true;
  ReleaseWaiting(self);
  if (self.job) {
    self.job->Stop();
    self.job->Abandon();
    self.job->Join();
  }
  PostQuitMessage(0);
}

void OnDestroy(DropForm& self) {
  ReleaseWaiting(self);
  UnblockEnd(self);
  PostQuitMessage(0);
}

LRESULT CALLBACK DropFormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DropForm* self = FormState<DropForm>(hwnd, message, lParam);
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(*self);
    case WM_DROPFILES:
      QueueDrop(*self, reinterpret_cast<HDROP>(wParam));
      return 0;
    case kJobNeedsBox:
      OnJobNeedsBox(*self);
      return 0;
    case kJobDone:
      OnJobDone(*self);
      return 0;
    case WM_TIMER:
      if (wParam == kProgressTimer) UpdateProgress(*self);
      return 0;
    case WM_SETCURSOR:
      if (self->job && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_COMMAND:
      if (OnOwnCommand(*self, LOWORD(wParam))) return 0;
      if (!Busy(*self)) self->handler->OnCommand(hwnd, LOWORD(wParam));
      return 0;
    case WM_SYSCOMMAND:
      if (OnOwnCommand(*self, static_cast<UINT>(wParam & 0xFFF0))) return 0;
      break;
    case WM_INITMENUPOPUP:
      if (HIWORD(lParam)) OnInitWindowMenu(*self, reinterpret_cast<HMENU>(wParam));
      break;
    case WM_DPICHANGED: {
      const LRESULT result = FormMessage(self->form, message, wParam, lParam);
      PlaceProgress(*self);
      return result;
    }
    case WM_QUERYENDSESSION:
      return OnQueryEndSession(*self);
    case WM_ENDSESSION:
      OnEndSession(*self, wParam != FALSE);
      return 0;
    case WM_CLOSE:
      if (OnClose(*self)) return 0;
      break;
    case WM_DESTROY:
      OnDestroy(*self);
      return 0;
  }
  return FormMessage(self->form, message, wParam, lParam);
}

DropForm& TheForm() {
  static DropForm form;
  return form;
}

}  // namespace

HACCEL DropFormKeys() {
  static ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'Z', static_cast<WORD>(kTakeBackCommand)},
      {FCONTROL | FVIRTKEY, 'V', static_cast<WORD>(kPasteCommand)},
  };
  static const HACCEL table = CreateAcceleratorTableW(keys, 2);
  return table;
}

HWND ShowDropForm(const DropFormDesign& design, DropFormHandler& handler, int show) {
  RegisterFormClass(design.className, DropFormProc);
  DropForm& self = TheForm();
  self.form.layout = design.layout;
  self.form.defaultButtonId = design.defaultButtonId;
  self.design = &design;
  self.handler = &handler;
  HWND hwnd =
      CreateForm(self.form, design.className, kFixedWindowStyle | WS_MINIMIZEBOX, nullptr, &self);
  if (hwnd) ShowWindow(hwnd, show);
  return hwnd;
}

void EndDropForm() {
  DropForm& self = TheForm();
  if (self.job) {
    self.job->Stop();
    self.job->Abandon();
    self.job->Join();
    self.job.reset();
  }
  ReleaseWaiting(self);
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

}  // namespace stamp
