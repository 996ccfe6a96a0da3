// The two routes of the stamp programs, the command line and the drop, over the operations of
// the platform, so that every decision can be tried with fixed inputs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/batch.h"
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

class StampPlatform : public Renamer, public BatchFiles {
 public:
  // The batch's items before its first rename (an empty list when it ends), so that Facts may
  // give what was read of them then; a platform that reads nothing ahead reads each at its turn.
  virtual void Snapshot(std::span<const TextView>) {}
  // The program's own files, which no batch renames: its exe and its settings file.
  virtual std::span<const Text> OwnFiles() { return {}; }
  virtual Read<ItemFacts> Facts(TextView path) = 0;
  // The whole settings file, or nothing when it cannot be read; then SettingsProblem says why
  // (a file far too large to be one is told apart from one that is missing or unreadable).
  virtual std::optional<std::string> LoadSettings() = 0;
  virtual PatternStatus SettingsProblem() { return PatternStatus::kUnreadable; }
  virtual AnsiDecoder Ansi() = 0;
  // The build's date source over the item, with its facts as read: its last-modification time,
  // the clock, or a time the file holds.
  virtual Read<ItemTime> StampTime(TextView path, const ItemFacts& facts) = 0;
  virtual void ShowSettingsProblem(PatternStatus status) = 0;
  // The batch's report: the paths left unchanged, then those that fell back.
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
Batch RunDrop(StampPlatform& platform, std::span<const TextView> paths,
              BatchProgress* progress = nullptr, RenameLog* log = nullptr,
              PathSource source = PathSource::kDrop);

}  // namespace stamp
