// A reversal turns the record on its thread and hands it back with where each rename stands.
#include "window/reversal_job_win.h"

#include <utility>

#include "core/batch.h"
#include "win/fs_win.h"

namespace stamp {
namespace {

// A take-back's renames: the item's attributes first, so that a link is renamed only where the
// system renames the link itself.
class ItemRenamer final : public Renamer {
 public:
  std::uint32_t Rename(TextView from, TextView to) override {
    return RenameItem(from, to, ReadFacts(from).attributes);
  }
};

}  // namespace

void ReversalJob::Run(BatchProgress& progress, MessageBoxes&) {
  ItemRenamer renamer;
  TakeBack(record_, how_, renamer, &progress, result_);
}

JobEnd ReversalJob::End() {
  JobEnd end;
  end.failures = std::move(result_.failures);
  end.fellBack = std::move(result_.fellBack);
  end.record = std::move(record_);
  return end;
}

}  // namespace stamp
