// Ombrast's two routes, the command line and the drop, over the operations of the platform.
#pragma once

#include <vector>

#include "core/batch.h"
#include "core/batch_paths.h"

namespace stamp {

class RemovalPlatform : public Renamer, public BatchFiles {
 public:
  // The batch's items before its first rename (an empty list when it ends), so that the rename
  // may take what was read of them then; a platform that reads nothing ahead reads each at its
  // turn.
  virtual void Snapshot(BatchPaths) {}
  // The program's own files, which no batch renames: its exe.
  virtual std::span<const Text> OwnFiles() { return {}; }
  // The identity of the item the last rename renamed, where the platform's read of it gave one.
  virtual ItemId RenamedIdentity() const { return {}; }
  // "日付がありません", titled with the name.
  virtual void ShowNoStamp(TextView name) = 0;
  virtual void ShowFailures(const FailureList& failures) = 0;

 protected:
  ~RemovalPlatform() = default;
};

// Started with paths: each is taken to its long form, checked and stripped; the program ends
// (non-zero when any path was left unchanged). The first name without a stamp is shown in a
// box; later ones go in the report.
StartResult RunRemovalCommandLine(RemovalPlatform& platform, const std::vector<Text>& args);

// One drop: each path, as delivered (taken to its long form only when a name may be a short
// one), is checked and stripped in order; names without a stamp as on the command line. The
// batch's failures are the caller's to report. With progress, the batch counts its paths there
// and stops when asked to.
// With log, each rename is kept there, so that the window can take the drop back. A paste is run
// as a drop, with its paths taken to their long form.
Batch RunRemovalDrop(RemovalPlatform& platform, BatchPaths paths, BatchProgress* progress = nullptr,
                     RenameLog* log = nullptr, PathSource source = PathSource::kDrop);

}  // namespace stamp
