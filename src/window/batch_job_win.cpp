// A batch's paths are let go on its thread as soon as it has run, and its log kept at its size.
#include "window/batch_job_win.h"

#include <utility>

namespace stamp {

void BatchJob::Run(BatchProgress& progress, MessageBoxes& boxes) {
  result_ = input_->Run(runner_, progress, boxes, renames_);
  input_.reset();
  renames_.Shrink();
}

JobEnd BatchJob::End() {
  JobEnd end;
  end.failures = std::move(result_.failures);
  end.fellBack = std::move(result_.fellBack);
  end.renames = std::move(renames_);
  return end;
}

}  // namespace stamp
