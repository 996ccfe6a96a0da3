// Every event comes here on the window's thread, some of them from inside a box that is up (a box
// is modal, and the window answers messages meanwhile): whatever must wait for the box is left to
// the call that showed it, which looks again once it is answered.
#include "core/batch_queue.h"

#include <utility>

#include "core/batch.h"
#include "core/reversal.h"
#include "core/decimal.h"
#include "core/texts.h"

namespace stamp {

void BatchQueue::Add(std::unique_ptr<QueuedWork> work) {
  if (ending()) return;
  // Save would end the program, which no batch may outlive; a close's message counts what
  // came before it and no more.
  if (settingsOpen_ || life_ >= Life::kFinalShown) return window_.Refuse();
  if (life_ == Life::kClosing) {
    leftByClose_ += work->size();
    return;
  }
  waiting_.push_back(std::move(work));
  Settle();
}

void BatchQueue::Reverse(Reversal how) {
  if (MayReverse(how) == 0) return window_.Refuse();
  ShowBusy(true);
  window_.ShowResult({});
  turning_ = record_.Count(how);
  if (const std::uint32_t error = window_.StartReversal(record_, how); error != 0) {
    // The record stays, to be tried again.
    FailureList refused = RefusedReversal(record_, how, error);
    Tell(how == Reversal::kTakeBack ? ResultKind::kTakeBack : ResultKind::kPutBack, 0, refused);
    Report(refused, how == Reversal::kTakeBack ? ReportKind::kTakeBack : ReportKind::kPutBack);
  } else {
    job_ = how == Reversal::kTakeBack ? Job::kTakeBack : Job::kPutBack;
    ++jobNumber_;
  }
  Settle();
}

void BatchQueue::Poll() {
  if (endBlocked_ && busy()) {
    std::size_t waiting = 0;
    for (const auto& work : waiting_) waiting += work->size();
    window_.BlockEnd(waiting);
  }
  Settle();
}

void BatchQueue::BoxAnswered() {
  --boxes_;
  Settle();
}

void BatchQueue::SettingsClosed() {
  settingsOpen_ = false;
  Settle();
}

void BatchQueue::Stop() {
  if (!MayStop()) return;
  leftByStop_ += ReleaseWaiting();
  if (job_ == Job::kNone) {
    // What waited behind a box is let go; the job before it has told its result already.
    FailureList none;
    Tell(ResultKind::kRename, 0, none);
    return Settle();
  }
  stopping_ = true;
  window_.StopJob();
  Settle();
}

bool BatchQueue::Close() {
  if (life_ == Life::kClosed) return false;
  if (!busy() && boxes_ == 0 && !settingsOpen_) {
    Enter(Life::kClosed);
    return true;
  }
  // A quit or the session's end has let the waiting go already; the job in hand still stops.
  if (life_ == Life::kOpen || ending()) {
    Enter(Life::kClosing);
    // A close's one message counts whatever a stop let go too.
    leftByClose_ += ReleaseWaiting() + std::exchange(leftByStop_, 0);
    if (job_ != Job::kNone) window_.StopJob();
  }
  Settle();
  return false;
}

void BatchQueue::Quit() {
  Enter(Life::kQuitting);
  ReleaseWaiting();
}

bool BatchQueue::QueryEndSession() {
  if (!busy()) return true;
  std::size_t waiting = 0;
  for (const auto& work : waiting_) waiting += work->size();
  window_.BlockEnd(waiting);
  endBlocked_ = true;
  return false;
}

void BatchQueue::EndSession(bool ending) {
  if (!ending) {
    if (std::exchange(endBlocked_, false)) window_.UnblockEnd();
    return;
  }
  Enter(Life::kSessionEnded);
  ReleaseWaiting();
  EndProgram();
  window_.Quit();
}

void BatchQueue::EndProgram() {
  Enter(Life::kQuitting);
  ReleaseWaiting();
  if (job_ == Job::kNone) return;
  window_.StopJob();
  window_.AbandonJob();
  window_.JoinJob();
  job_ = Job::kNone;
}

std::size_t BatchQueue::MayReverse(Reversal how) const {
  if (settingsOpen_ || boxes_ > 0 || busy() || life_ != Life::kOpen) return 0;
  return record_.Count(how);
}

// Does whatever can be done now, until something is to be waited for: the job's thread, a box,
// or nothing left.
void BatchQueue::Settle() {
  if (settling_) return;
  settling_ = true;
  while (boxes_ == 0 && life_ != Life::kSessionEnded) {
    if (job_ != Job::kNone) {
      const JobState state = window_.PollJob();
      if (state == JobState::kRunning) {
        // The last batch's renames are let go as soon as this one's record is sure to take
        // their place, not kept beside it to its end; what the menu counts stays.
        if (job_ == Job::kBatch && window_.JobRenamed()) record_.LetGoOfRenames();
        break;
      }
      if (state == JobState::kAsksBox) {
        ShowJobBox();
      } else {
        EndJob();
      }
      continue;
    }
    if (settingsOpen_) break;
    if (life_ == Life::kClosing && leftByClose_ > 0) {
      Enter(Life::kFinalShown);
      FailureList left;
      left.LeaveUnchanged(std::exchange(leftByClose_, 0));
      Report(left, ReportKind::kRename);
      continue;
    }
    if (life_ == Life::kClosing || life_ == Life::kFinalShown) {
      Enter(Life::kClosed);
      busyShown_ = false;  // the window's progress goes with it
      window_.Close();
      break;
    }
    if (life_ != Life::kOpen || waiting_.empty()) break;
    StartNext();
  }
  if (!busy() && boxes_ == 0) ShowBusy(false);
  settling_ = false;
}

void BatchQueue::StartNext() {
  std::unique_ptr<QueuedWork> work = std::move(waiting_.front());
  waiting_.pop_front();
  ShowBusy(true);
  window_.ShowResult({});
  if (std::optional<FailureList> refused = window_.StartBatch(std::move(work))) {
    Tell(ResultKind::kRename, 0, *refused);
    Report(*refused, ReportKind::kRename);
  } else {
    job_ = Job::kBatch;
    ++jobNumber_;
  }
}

void BatchQueue::EndJob() {
  JobEnd end = window_.JoinJob();
  const Job was = std::exchange(job_, Job::kNone);
  if (endBlocked_ && waiting_.empty()) {
    endBlocked_ = false;
    window_.UnblockEnd();
  }
  ReportKind kind = ReportKind::kRename;
  std::size_t done = end.renames.size();
  if (end.record) {
    record_ = std::move(*end.record);
    kind = was == Job::kTakeBack ? ReportKind::kTakeBack : ReportKind::kPutBack;
    const std::size_t missed = end.failures.count() + end.failures.leftByClose();
    done = turning_ > missed ? turning_ - missed : 0;
  } else if (!end.renames.empty()) {
    // A batch that renamed nothing leaves the record of the one before it.
    record_ = TakeBackRecord(std::move(end.renames));
  }
  if (life_ == Life::kOpen) {
    Tell(kind == ReportKind::kRename     ? ResultKind::kRename
         : kind == ReportKind::kTakeBack ? ResultKind::kTakeBack
                                         : ResultKind::kPutBack,
         done, end.failures);
  }
  if (life_ == Life::kClosing) {
    end.failures.LeaveUnchanged(std::exchange(leftByClose_, 0));
    Enter(Life::kFinalShown);
  }
  Report(end.failures, kind, end.fellBack);
}

// What a stop left goes into the line, not the report: the report's count is a close's.
void BatchQueue::Tell(ResultKind kind, std::size_t done, FailureList& failures) {
  BatchResult result;
  result.kind = kind;
  result.done = done;
  result.failed = failures.count();
  result.stopped = std::exchange(stopping_, false);
  result.left = failures.TakeLeft() + std::exchange(leftByStop_, 0);
  result.listed = result.failed > 0 && !failures.empty();
  result.reversible =
      done > 0 &&
      record_.Count(kind == ResultKind::kTakeBack ? Reversal::kPutBack : Reversal::kTakeBack) > 0;
  window_.ShowResult(ResultLine(result));
}

// The box is the queue's while it is up: the session's end may join its job meanwhile, and an
// answer then has no one to go to.
void BatchQueue::ShowJobBox() {
  const std::uint64_t asking = jobNumber_;
  ++boxes_;
  window_.ShowJobBox();
  --boxes_;
  if (job_ != Job::kNone && jobNumber_ == asking) window_.AnswerJobBox();
}

void BatchQueue::Report(const FailureList& failures, ReportKind kind, const PathList& fellBack) {
  if ((failures.empty() && fellBack.empty()) || life_ == Life::kSessionEnded) return;
  ++boxes_;
  window_.ShowReport(failures, fellBack, kind);
  --boxes_;
}

std::size_t BatchQueue::ReleaseWaiting() {
  std::size_t paths = 0;
  for (const auto& work : waiting_) paths += work->size();
  waiting_.clear();
  return paths;
}

void BatchQueue::ShowBusy(bool busy) {
  if (busyShown_ == busy) return;
  busyShown_ = busy;
  window_.SetBusy(busy);
}

namespace {

std::size_t Failed(const TakeBackRecord& record, Reversal how) {
  const RenameState failed =
      how == Reversal::kTakeBack ? RenameState::kNotTakenBack : RenameState::kNotPutBack;
  std::size_t count = 0;
  for (std::size_t i = 0; i < record.size(); ++i) count += record.state(i) == failed;
  return count;
}

}  // namespace

Text ReversalItem(const TakeBackRecord& record, Reversal how) {
  const bool back = how == Reversal::kTakeBack;
  Text item = back ? texts::kMenuUndo : texts::kMenuRedo;
  if (std::size_t count = record.Count(how); count > 0) {
    // A retry names only what failed, though the renames a put-back redid since go with it.
    const bool retry = record.Retries(how);
    if (retry) count = Failed(record, how);
    item += retry ? (back ? texts::kMenuUndoRetryBefore : texts::kMenuRedoRetryBefore)
                  : texts::kMenuRenamesBefore;
    item += GroupedDecimal(count);
    item += texts::kMenuCountAfter;
  }
  item += back ? texts::kMenuUndoKey : texts::kMenuRedoKey;
  return item;
}

}  // namespace stamp
