// Turning a window's last batch: the take-back and the put-back.
#pragma once

#include <cstdint>

#include "core/batch.h"
#include "core/batch_files.h"
#include "core/progress.h"
#include "core/rename_log.h"
#include "core/report.h"

namespace stamp {

// Turns a window's last batch: a take-back renames each item of the record that bears the name
// the batch gave it back to its old name, the last first; a put-back gives the names back to
// those that were taken back, in the batch's order. Each item is taken where it stands now: an
// item inside a folder of the record follows that folder, at its old name or its new one as the
// record says, so that nothing outside the record is touched. The platform's rename never
// replaces an item; a rename that fails keeps its state, marked as failed, so that the next try
// that way retries exactly it, and is kept in batch's failures by the item's present path, in
// the batch's order. Before it is turned, the item now at the name must be the one the batch
// renamed (its identity as recorded): another one, put there since, is left and listed with its
// own reason. An item moved away is not searched for. progress as for RunBatch.
void TakeBack(TakeBackRecord& record, Reversal how, ReversalFiles& files, BatchProgress* progress,
              Batch& batch);

// Each item the reversal would turn, by its present path, listed with error: for a reversal that
// could not start.
FailureList RefusedReversal(const TakeBackRecord& record, Reversal how, std::uint32_t error);

}  // namespace stamp
