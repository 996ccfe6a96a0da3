// The job that runs one drop's (or paste's) batch.
#pragma once

#include <memory>

#include "window/batch_input_win.h"
#include "window/job_thread_win.h"

namespace stamp {

class BatchJob final : public JobWork {
 public:
  BatchJob(std::unique_ptr<BatchInput> input, BatchRunner& runner)
      : input_(std::move(input)), runner_(runner) {}
  void Run(BatchProgress& progress, MessageBoxes& boxes) override;
  JobEnd End() override;
  // When the thread could not start: its paths, listed with the reason.
  FailureList Refuse(std::uint32_t error) { return input_ ? input_->Refuse(error) : FailureList(); }

 private:
  std::unique_ptr<BatchInput> input_;
  BatchRunner& runner_;
  RenameLog renames_;
  Batch result_;
};

}  // namespace stamp
