// A reversal turns the record on its thread and hands it back with where each rename stands.
#include "window/reversal_job_win.h"

#include <utility>

#include "core/batch.h"
#include "core/reversal.h"
#include "win/rename_win.h"

namespace stamp {

void ReversalJob::Run(BatchProgress& progress, MessageBoxes&) {
  ItemFiles files;
  TakeBack(record_, how_, files, &progress, result_);
}

JobEnd ReversalJob::End() {
  JobEnd end;
  end.failures = std::move(result_.failures);
  end.fellBack = std::move(result_.fellBack);
  end.record = std::move(record_);
  return end;
}

}  // namespace stamp
