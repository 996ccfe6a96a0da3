// The job that takes a window's last batch back, or puts it back.
#pragma once

#include "core/batch.h"
#include "core/rename_log.h"
#include "window/job_thread_win.h"

namespace stamp {

class ReversalJob final : public JobWork {
 public:
  ReversalJob(TakeBackRecord record, Reversal how) : record_(std::move(record)), how_(how) {}
  void Run(BatchProgress& progress, MessageBoxes& boxes) override;
  JobEnd End() override;
  // When the thread could not start: the record as it was.
  TakeBackRecord TakeRecord() { return std::move(record_); }

 private:
  TakeBackRecord record_;
  Reversal how_;
  Batch result_;
};

}  // namespace stamp
