// The main window's side of its queue (batch_queue.h): starts the jobs the queue hands it on
// its worker thread (job_thread_win.h), joins them, and shows their boxes and reports.
#include <memory>
#include <optional>
#include <utility>

#include "core/program_name.h"
#include "core/texts.h"
#include "win/error_text_win.h"
#include "win/report_win.h"
#include "window/batch_job_win.h"
#include "window/drop_form_state_win.h"
#include "window/reversal_job_win.h"

namespace stamp {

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
  job_ = std::make_unique<JobThread>(form.hwnd, worker_, std::move(batch));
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
  job_ = std::make_unique<JobThread>(form.hwnd, worker_, std::move(reversal));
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

}  // namespace stamp
