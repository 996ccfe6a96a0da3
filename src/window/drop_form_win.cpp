// One window procedure for the programs' main windows: it turns each message into a call of
// the window's queue (batch_queue.h), which decides what is done and when, and does in Win32
// what the queue asks: the jobs on threads of their own (job_thread_win.h), the boxes, the
// progress, the window menu and the session's end.
#include "window/drop_form_win.h"

#include <commctrl.h>

#include <memory>
#include <optional>
#include <utility>

#include "core/batch_queue.h"
#include "window/batch_job_win.h"
#include "window/reversal_job_win.h"
#include "win/clipboard_win.h"
#include "win/fs_win.h"
#include "core/program_name.h"
#include "win/report_win.h"
#include "win/sendto_win.h"
#include "win/taskbar_win.h"
#include "core/texts.h"
#include "win/wide_win.h"
#include "window/result_line_win.h"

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
// The progress shows once a job has run this long, and is updated this often: a short drop
// shows nothing, and a long one costs its job nothing measurable. The same tick looks at the
// job, so that a lost message of its thread delays the window by no more than this.
constexpr ULONGLONG kProgressDelayMs = 500;
constexpr UINT kProgressEveryMs = 50;

// The window menu's own items, above 閉じる: a window-menu command's low four bits are the
// system's.
constexpr UINT kTakeBackCommand = 0x0110;
constexpr UINT kPasteCommand = 0x0120;
constexpr UINT kSendToCommand = 0x0130;
constexpr UINT kPutBackCommand = 0x0140;
constexpr UINT kStopCommand = 0x0150;  // in the menu only while a batch runs or waits

// The main window's state, all of it the window's thread's; the job in hand is the only state
// its thread shares (job_thread_win.h).
class DropForm final : public QueueWindow {
 public:
  Form form;
  const DropFormDesign* design = nullptr;
  DropFormHandler* handler = nullptr;
  BatchQueue queue{*this};

  std::optional<FailureList> StartBatch(std::unique_ptr<QueuedWork> work) override;
  std::uint32_t StartReversal(TakeBackRecord& record, Reversal how) override;
  JobState PollJob() override { return job_ ? job_->state() : JobState::kFinished; }
  void ShowJobBox() override;
  void AnswerJobBox() override {
    if (job_) job_->box().Answer();
  }
  JobEnd JoinJob() override;
  void StopJob() override {
    if (job_) job_->Stop();
  }
  void AbandonJob() override {
    if (job_) job_->Abandon();
  }
  void ShowReport(const FailureList& failures, const PathList& fellBack, ReportKind kind) override;
  void SetBusy(bool busy) override;
  void ShowResult(TextView line) override { SetResultLine(form, line); }
  void BlockEnd(std::size_t waiting) override;
  void UnblockEnd() override;
  void Refuse() override { MessageBeep(MB_ICONWARNING); }
  void Close() override {
    RemoveProgress();
    DestroyWindow(form.hwnd);
  }
  void Quit() override { PostQuitMessage(0); }

  void AddWindowMenu();
  void UpdateWindowMenu(HMENU menu);
  void PlaceProgress();
  void UpdateProgress();
  // A box of the window's own, tracked by the queue as every other.
  void ShowBox(TextView text);
  bool running() const { return job_ != nullptr; }

 private:
  bool Started(std::uint32_t& error);
  void AddProgress();
  void RemoveProgress();
  // A box's loop ends on a quit and posts it again: the queue starts nothing after it.
  void NoteQuit();

  std::unique_ptr<JobThread> job_;
  ULONGLONG started_ = 0;
  bool progressShown_ = false;
  TaskbarProgress taskbar_;
};

const ControlLayout* FrameLayout(const DropForm& self) {
  for (const ControlLayout& control : self.form.layout.controls) {
    if (control.id == self.design->frameId) return &control;
  }
  return nullptr;
}

void DropForm::PlaceProgress() {
  if (const ControlLayout* frame = FrameLayout(*this)) {
    for (const ControlLayout& control : ProgressLayout(*frame)) PlaceControl(form, control);
    PlaceResultLine(form, *frame);
  }
}

// The controls exist, hidden at first, for as long as a batch runs, waits or reports: their
// presence tells a look from outside that the window is not done with what was dropped on it.
void DropForm::AddProgress() {
  const ControlLayout* frame = FrameLayout(*this);
  if (!frame || GetDlgItem(form.hwnd, kProgressBarId)) return;
  for (const ControlLayout& control : ProgressLayout(*frame)) AddControl(form, control, false);
  PlaceProgress();
  // Above the frame, which is a sibling drawn before them.
  for (const ControlLayout& control : ProgressLayout(*frame)) {
    SetWindowPos(GetDlgItem(form.hwnd, control.id), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void DropForm::RemoveProgress() {
  KillTimer(form.hwnd, kProgressTimer);
  DestroyWindow(GetDlgItem(form.hwnd, kProgressBarId));
  DestroyWindow(GetDlgItem(form.hwnd, kProgressCountId));
  taskbar_.End(form.hwnd);
  progressShown_ = false;
}

void DropForm::SetBusy(bool busy) {
  // Save ends the program, which would cut the batch: the form's button waits for it.
  HWND button =
      design->defaultButtonId != 0 ? GetDlgItem(form.hwnd, design->defaultButtonId) : nullptr;
  if (button) EnableWindow(button, !busy);
  if (busy) {
    AddProgress();
    SetTimer(form.hwnd, kProgressTimer, kProgressEveryMs, nullptr);
  } else {
    RemoveProgress();
    if (GetActiveWindow() == form.hwnd) FocusFirstControl(form.hwnd);
  }
}

// Each job shows its own count from its start: the last one's bar and count go until this one
// has run long enough to show its own.
bool DropForm::Started(std::uint32_t& error) {
  if (!job_->Start(error)) {
    if (error == 0) error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  started_ = GetTickCount64();
  if (progressShown_) {
    ShowWindow(GetDlgItem(form.hwnd, kProgressBarId), SW_HIDE);
    ShowWindow(GetDlgItem(form.hwnd, kProgressCountId), SW_HIDE);
    taskbar_.End(form.hwnd);
    progressShown_ = false;
  }
  return true;
}

std::optional<FailureList> DropForm::StartBatch(std::unique_ptr<QueuedWork> work) {
  // Every work the queue holds is the window's own input.
  std::unique_ptr<BatchInput> input(static_cast<BatchInput*>(work.release()));
  auto batch = std::make_unique<BatchJob>(std::move(input), *handler);
  BatchJob& started = *batch;
  job_ = std::make_unique<JobThread>(form.hwnd, std::move(batch));
  std::uint32_t error = 0;
  if (Started(error)) return std::nullopt;
  // Without a thread of its own the batch does not run: its paths are left as they are.
  FailureList refused = started.Refuse(error);
  job_.reset();
  return refused;
}

std::uint32_t DropForm::StartReversal(TakeBackRecord& record, Reversal how) {
  auto reversal = std::make_unique<ReversalJob>(std::move(record), how);
  ReversalJob& started = *reversal;
  job_ = std::make_unique<JobThread>(form.hwnd, std::move(reversal));
  std::uint32_t error = 0;
  if (Started(error)) return 0;
  record = started.TakeRecord();
  job_.reset();
  return error;
}

JobEnd DropForm::JoinJob() {
  if (!job_) return {};
  JobEnd end = job_->Join();
  job_.reset();
  return end;
}

// The request is the box's own copy: the job may be joined while the box is up (the session's
// end), and the queue then hands the answer to no one.
void DropForm::ShowJobBox() {
  const std::optional<JobBox::Request> request = job_ ? job_->box().Take() : std::nullopt;
  if (!request) return;
  ShowMessage(form.hwnd, request->text, request->title, request->icon);
  NoteQuit();
}

void DropForm::ShowReport(const FailureList& failures, const PathList& fellBack, ReportKind kind) {
  const TextView heading = kind == ReportKind::kTakeBack  ? TextView(texts::kTakeBackFailed)
                           : kind == ReportKind::kPutBack ? TextView(texts::kPutBackFailed)
                                                          : TextView();
  stamp::ShowReport(form.hwnd, BatchReport(failures, ErrorText, fellBack, heading));
  NoteQuit();
}

void DropForm::ShowBox(TextView text) {
  queue.BoxShown();
  ShowMessage(form.hwnd, text, kProgramName, MB_ICONERROR);
  NoteQuit();
  queue.BoxAnswered();
}

void DropForm::NoteQuit() {
  MSG quit;
  if (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) queue.Quit();
}

Text EndBlockedReason(std::size_t done, std::size_t total) {
  return texts::kRenamingBefore + ProgressText(done, total) + texts::kRenamingAfter;
}

// The session's end waits for the work in hand and behind it: Windows names the program with
// this reason and lets the user choose. The calls came with Windows Vista.
void DropForm::BlockEnd(std::size_t waiting) {
  using Create = BOOL(WINAPI*)(HWND, LPCWSTR);
  static const auto create = SystemFunction<Create>(L"user32.dll", "ShutdownBlockReasonCreate");
  const std::size_t done = job_ ? job_->progress().done.load() : 0;
  const std::size_t total = (job_ ? job_->progress().total.load() : 0) + waiting;
  if (create) create(form.hwnd, W(EndBlockedReason(done, total)));
}

// The queue knows whether the end is held; lifting a hold that the system refused is harmless.
void DropForm::UnblockEnd() {
  using Destroy = BOOL(WINAPI*)(HWND);
  static const auto destroy = SystemFunction<Destroy>(L"user32.dll", "ShutdownBlockReasonDestroy");
  if (destroy) destroy(form.hwnd);
}

void DropForm::UpdateProgress() {
  if (!job_ || GetTickCount64() - started_ < kProgressDelayMs) return;
  const BatchProgress& progress = job_->progress();
  const std::size_t total = progress.total;
  const std::size_t done = progress.done;
  HWND bar = GetDlgItem(form.hwnd, kProgressBarId);
  HWND count = GetDlgItem(form.hwnd, kProgressCountId);
  // The bar's range is 16 bits wide on older systems: it is given in thousandths.
  const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 0;
  SendMessageW(bar, PBM_SETRANGE32, 0, 1000);
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(permille), 0);
  const Text text = ProgressText(done, total);
  SetWindowTextW(count, W(text));
  if (!progressShown_) {
    ShowWindow(bar, SW_SHOWNA);
    ShowWindow(count, SW_SHOWNA);
    progressShown_ = true;
  }
  taskbar_.Show(form.hwnd, done, total);
}

void DropForm::AddWindowMenu() {
  HMENU menu = GetSystemMenu(form.hwnd, FALSE);
  if (!menu) return;
  int close = -1;
  for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
    if (GetMenuItemID(menu, i) == SC_CLOSE) close = i;
  }
  const auto at = static_cast<UINT>(close >= 0 ? close : GetMenuItemCount(menu));
  const UINT by = MF_BYPOSITION;
  const Text undo = ReversalItem({}, Reversal::kTakeBack);
  const Text redo = ReversalItem({}, Reversal::kPutBack);
  InsertMenuW(menu, at, by | MF_STRING, kTakeBackCommand, W(undo));
  InsertMenuW(menu, at + 1, by | MF_STRING, kPutBackCommand, W(redo));
  InsertMenuW(menu, at + 2, by | MF_STRING, kPasteCommand, W(texts::kMenuPaste));
  InsertMenuW(menu, at + 3, by | MF_STRING, kSendToCommand, W(texts::kMenuSendTo));
  InsertMenuW(menu, at + 4, by | MF_SEPARATOR, 0, nullptr);
}

// The window menu shows what each item would do now, and grays what it would refuse.
void DropForm::UpdateWindowMenu(HMENU menu) {
  DeleteMenu(menu, kStopCommand, MF_BYCOMMAND);
  if (queue.MayStop()) {
    InsertMenuW(menu, kTakeBackCommand, MF_BYCOMMAND | MF_STRING, kStopCommand,
                W(texts::kMenuStop));
  }
  for (const auto& [id, how] : {std::pair{kTakeBackCommand, Reversal::kTakeBack},
                                std::pair{kPutBackCommand, Reversal::kPutBack}}) {
    const Text item = ReversalItem(queue.record(), how);
    const UINT state = queue.MayReverse(how) > 0 ? MF_ENABLED : MF_GRAYED;
    ModifyMenuW(menu, id, MF_BYCOMMAND | MF_STRING | state, id, W(item));
  }
  const bool canPaste = queue.MayAdd() && ClipboardHasPaths(form.hwnd);
  EnableMenuItem(menu, kPasteCommand, MF_BYCOMMAND | (canPaste ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, kSendToCommand,
                MF_BYCOMMAND | (SendToHasShortcut(kProgramName) ? MF_CHECKED : MF_UNCHECKED));
}

LRESULT OnCreate(DropForm& self) {
  BuildControls(self.form);
  MakeDropFrame(GetDlgItem(self.form.hwnd, self.design->frameId));
  if (const ControlLayout* frame = FrameLayout(self)) AddResultLine(self.form, *frame);
  self.AddWindowMenu();
  return 0;
}

void ChooseSendTo(DropForm& self) {
  const ShortcutResult result = ToggleSendTo(kProgramName);
  if (result.error == 0) return;
  self.ShowBox(Text(texts::kSendToFailed) + u"\r\n" + ErrorText(result.error));
}

// The window menu's items and their keys. Whether each is taken is the queue's to say, also for
// a command posted from outside while the settings window is open.
bool OnOwnCommand(DropForm& self, UINT id) {
  switch (id) {
    case kTakeBackCommand:
      self.queue.Reverse(Reversal::kTakeBack);
      return true;
    case kPutBackCommand:
      self.queue.Reverse(Reversal::kPutBack);
      return true;
    case kPasteCommand:
      if (std::vector<Text> paths = ClipboardPaths(self.form.hwnd); !paths.empty()) {
        self.queue.Add(std::make_unique<BatchInput>(std::move(paths)));
      }
      return true;
    case kSendToCommand:
      ChooseSendTo(self);
      return true;
    case kStopCommand:
      self.queue.Stop();
      return true;
  }
  return false;
}

// The form's buttons open the settings window, whose Save ends the program: the queue refuses
// every command meanwhile.
void OnFormCommand(DropForm& self, int id) {
  if (!self.queue.MayOpenSettings()) return;
  self.queue.SettingsOpened();
  self.handler->OnCommand(self.form.hwnd, id);
  self.queue.SettingsClosed();
}

LRESULT CALLBACK DropFormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DropForm* self = FormState<DropForm>(hwnd, message, lParam);
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(*self);
    case WM_DROPFILES:
      self->queue.Add(std::make_unique<BatchInput>(reinterpret_cast<HDROP>(wParam)));
      return 0;
    case kJobNeedsBox:
    case kJobDone:
      self->queue.Poll();
      return 0;
    case WM_TIMER:
      if (wParam != kProgressTimer) break;
      self->UpdateProgress();
      self->queue.Poll();
      return 0;
    case WM_SETCURSOR:
      if (self->running() && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_COMMAND:
      if (!OnOwnCommand(*self, LOWORD(wParam))) OnFormCommand(*self, LOWORD(wParam));
      return 0;
    case WM_SYSCOMMAND:
      if (OnOwnCommand(*self, static_cast<UINT>(wParam & 0xFFF0))) return 0;
      break;
    case WM_INITMENUPOPUP:
      if (HIWORD(lParam)) self->UpdateWindowMenu(reinterpret_cast<HMENU>(wParam));
      break;
    case WM_DPICHANGED: {
      const LRESULT result = FormMessage(self->form, message, wParam, lParam);
      self->PlaceProgress();
      return result;
    }
    case WM_QUERYENDSESSION:
      return self->queue.QueryEndSession();
    case WM_ENDSESSION:
      self->queue.EndSession(wParam != FALSE);
      return 0;
    case WM_CLOSE:
      if (!self->queue.Close()) return 0;
      break;
    case WM_DESTROY:
      self->UnblockEnd();
      PostQuitMessage(0);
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
      {FCONTROL | FVIRTKEY, 'Y', static_cast<WORD>(kPutBackCommand)},
      {FCONTROL | FVIRTKEY, 'V', static_cast<WORD>(kPasteCommand)},
      {FVIRTKEY, VK_ESCAPE, static_cast<WORD>(kStopCommand)},
  };
  static const HACCEL table = CreateAcceleratorTableW(keys, 4);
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

void EndDropForm() { TheForm().queue.EndProgram(); }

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
