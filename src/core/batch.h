// A batch of paths (a command line, or one drop) and its run: the order its paths are taken in,
// each completely before the next, what it asks of its route, and what the batch keeps of its
// failures and of the problems it has shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/batch_files.h"
#include "core/batch_paths.h"
#include "core/errors.h"
#include "core/path.h"
#include "core/progress.h"
#include "core/rename_log.h"
#include "core/report.h"

namespace stamp {

// One batch's failures, and which of the programs' own problems (the settings file's, a name
// without a stamp) it has shown in a box. Each problem is shown once a batch, for the first path
// that meets it; each later path that meets it is listed with it as its reason, so that a batch
// of any size asks the user once. The report lists the first path too, in its place, so that
// it holds every path the batch left unchanged.
class Batch {
 public:
  FailureList failures;
  // The paths renamed with the date source's fallback (a file without a capture time); they
  // count as done.
  PathList fellBack;

  // path meets problem (an own reason): true the first time in this batch, when the caller
  // shows its box. Either way the path is listed with the problem as its reason.
  bool MeetsFirst(TextView path, std::uint32_t problem);
  // Every path of the batch was done: none failed and none was shown in a box.
  bool allDone() const { return failures.empty() && shown_.empty(); }

 private:
  std::vector<std::uint32_t> shown_;
};

// How a program's start ends: with its window shown, or at once, and the exit code it gives
// when it ends (non-zero when any path was left unchanged).
struct StartResult {
  bool showWindow;
  int exitCode;
};

// One path's turn in a batch.
struct Turn {
  std::size_t index;  // in the batch's list
  const Text& path;   // where the item stands now, in the form the route works on
  TextView shown;     // the path as the report and the boxes name it
};

// What a route does in a batch. Before the first rename the batch hands the route all its paths
// in the form the file system reads them (Snapshot), so that the platform may read their facts
// ahead in fewer calls than one a path; they stay valid until the batch ends, when it hands an
// empty list. Then each folder that holds other paths of it goes to Prepare, so that what the
// route reads of it (its time) is its own and not a consequence of the batch's renames inside
// it. Take handles one path completely and gives the path the item was renamed to, which the
// later paths inside it follow, or nullptr when it was not renamed; the route keeps that text
// until its next Take, so that a batch's paths reuse one buffer.
class BatchRoute {
 public:
  virtual void Snapshot(BatchPaths items) = 0;
  virtual void Prepare(std::size_t index, const Text& path) = 0;
  virtual const Text* Take(const Turn& turn) = 0;
  // The identity of the item the last Take renamed, where what the route read of it gave one.
  virtual ItemId TakenIdentity() const { return {}; }
  // The path the last Take renamed the item from, where it is not the turn's: its name in the
  // case the item bears (BatchFiles::OwnName).
  virtual const Text* TakenFrom() const { return nullptr; }

 protected:
  ~BatchRoute() = default;
};

// Runs a batch over the paths as they were given, in their order, each completely before the
// next. A path inside a folder that the batch has renamed already is taken under the folder's
// new name, and named in the report as it was given. An empty or blank path names nothing and
// is reported as such. With progress, the batch counts its paths there; when it is asked to
// stop, the paths not yet taken are counted as left by the close, the path in hand always being
// finished, so that no rename is cut. With a log, each rename is kept there, in turn.
//
// Before the first rename each path is taken to its one spelling (CanonicalPath) and to its long
// form where the source asks for it, and the batch leaves: a path that names an item given
// before (merged into it, not listed), the program's own files of ownFiles (its exe, its
// settings file) and every folder holding them, and on a drop or a paste a path that is not a
// full path (both listed with their reasons). Where text cannot tell, the items' identities
// decide (BatchItems). A path at or inside a path that one of the batch's own renames created
// named nothing when the batch began, and is not found. With a log, each rename is kept with the
// identity of the item renamed, so that a reversal turns only that item.
void RunBatch(BatchPaths given, PathSource source, BatchFiles& files, BatchProgress* progress,
              Batch& batch, BatchRoute& route, RenameLog* log = nullptr,
              std::span<const Text> ownFiles = {});

}  // namespace stamp
