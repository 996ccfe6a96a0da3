// The main window's state, which its parts (the window procedure, the queue's adapter, the
// progress view, the window menu and the session's end) share.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/batch_queue.h"
#include "win/taskbar_win.h"
#include "win/ui_win.h"
#include "window/drop_form_win.h"
#include "window/job_thread_win.h"
#include "window/result_line_win.h"

namespace stamp {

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
  bool JobRenamed() override { return job_ && job_->progress().renamed; }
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

  // Before the job, so that the job in hand is joined before the worker ends.
  JobWorker worker_;
  std::unique_ptr<JobThread> job_;
  ULONGLONG started_ = 0;
  bool progressShown_ = false;
  TaskbarProgress taskbar_;
};

// The frame's place in the form's layout; null when the design names no frame.
const ControlLayout* FrameLayout(const DropForm& self);

// The window menu's items and their keys; false for a command that is none of them.
bool OnOwnCommand(DropForm& self, UINT id);

}  // namespace stamp
