// The two routes of the stamp programs, the command line and the drop, over the operations of
// the platform, so that every decision can be tried with fixed inputs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/batch.h"
#include "core/batch_paths.h"
#include "core/item_facts.h"
#include "core/read.h"
#include "stamps/settings.h"
#include "stamps/stamp.h"

namespace stamp {

// What the date source gives for an item: its date-time, and whether that is the item's
// modification time taken because the file holds no time of the source's own kind (a capture
// time), which the batch's report lists.
struct ItemTime {
  DateTime time;
  bool fellBack = false;
};

// A batch's sidecars (routes/sidecars.h) where the platform pairs them with their photos: the
// route asks it at each file's turn.
class SidecarRoute {
 public:
  virtual ~SidecarRoute() = default;
  // The time of the photo that the file in hand belongs to as a sidecar (never listed as a
  // fallback: the photo is), or nothing when the file takes its own time.
  virtual std::optional<ItemTime> PhotoTimeOf(const Turn& turn) = 0;
  // The new path of the sidecar in hand, at path (its name as the item bears it): the stamp where
  // the pair stays a pair.
  virtual void Place(const Turn& turn, TextView path, TextView stampText, Text& out) = 0;
  // The file's own time, from the platform, kept for its sidecars when it is a photo.
  virtual Read<ItemTime> OwnTime(const Turn& turn, const ItemFacts& facts) = 0;
  // The file in hand was renamed: the sidecars of it beside it that the batch does not hold go
  // in listed, each once.
  virtual void Renamed(const Turn& turn, PathList& listed) = 0;
};

class StampPlatform : public Renamer, public BatchFiles {
 public:
  // The batch's items before its first rename (an empty list when it ends), so that Facts may
  // give what was read of them then; a platform that reads nothing ahead reads each at its turn.
  virtual void Snapshot(BatchPaths) {}
  // The program's own files, which no batch renames: its exe and its settings file.
  virtual std::span<const Text> OwnFiles() { return {}; }
  virtual Read<ItemFacts> Facts(TextView path) = 0;
  // The whole settings file, or nothing when it cannot be read; then SettingsProblem says why
  // (a file far too large to be one is told apart from one that is missing or unreadable).
  virtual const std::optional<std::string>& LoadSettings() = 0;
  virtual PatternStatus SettingsProblem() { return PatternStatus::kUnreadable; }
  virtual AnsiDecoder Ansi() = 0;
  // The build's date source over the item, with its facts as read: its last-modification time,
  // the clock, or a time the file holds.
  virtual Read<ItemTime> StampTime(TextView path, const ItemFacts& facts) = 0;
  // Where the build's date source stamps a photo's sidecars of the batch with the photo's own
  // time and lists those beside it that the batch was not given: their pairing over the batch's
  // items (as Snapshot has them), else nothing.
  virtual std::unique_ptr<SidecarRoute> Sidecars(BatchPaths) { return nullptr; }
  // The names in a folder (its path without a final "\") that are sidecars' names, from one
  // listing; none when it cannot be listed.
  virtual std::vector<Text> SidecarNames(TextView) { return {}; }
  virtual void ShowSettingsProblem(PatternStatus status) = 0;
  // The batch's report: the paths left unchanged, then those that fell back and the sidecars
  // left beside their photos.
  virtual void ShowFailures(const FailureList& failures, const PathList& fellBack) = 0;

 protected:
  ~StampPlatform() = default;
};

PatternRead ReadPattern(StampPlatform& platform);

// Started with paths: the settings file is read once, then every path is taken to its long
// form and stamped; the program ends (non-zero when any path failed). With no argument the
// window is shown; with a settings file that cannot be used too, and the program ends with 1
// when it is closed, as nothing was renamed.
StartResult RunCommandLine(StampPlatform& platform, const std::vector<Text>& args);

// One drop: every path is stamped in order, the settings file being read anew for each. A
// settings problem is shown for the first path that meets it; later paths that meet it go in
// the batch's failures, which the caller reports. With progress, the batch counts its paths
// there and stops when asked to. The paths renamed with the date source's fallback go in the
// batch's fellBack. With log, each rename is kept there, so that the window can take the drop
// back. A paste is run as a drop, with its paths taken to their long form.
//
// On both routes, where the platform pairs sidecars: a sidecar of the batch whose photo the batch
// holds takes the photo's time, and when it belongs to several photos of one stem, their time when
// they agree (a raw and its JPEG of one shot), else it is taken as one without a photo, by its own
// time. A photo renamed whose folder holds a sidecar of it that the batch does not hold leaves the
// sidecar as it is and lists it in the batch's fellBack, among the sidecars.
Batch RunDrop(StampPlatform& platform, BatchPaths paths, BatchProgress* progress = nullptr,
              RenameLog* log = nullptr, PathSource source = PathSource::kDrop);

}  // namespace stamp
