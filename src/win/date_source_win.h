// What a build's date source is given and gives: the batch's dates, the item's modification
// time, and the source's own definitions, which the program's source file makes.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "core/batch_paths.h"
#include "core/item_facts.h"
#include "core/read.h"
#include "routes/stamp_route.h"
#include "stamps/capture_time.h"

namespace stamp {

// What a date source keeps for one batch, taken at its first ask: the latest capture time that
// counts, tomorrow by the PC's clock, so that a batch's files cost no read of the clock and no
// conversion of it (a batch lasts minutes; the limit is a day). The batch's platform keeps it,
// used only on the thread that runs the batch.
class BatchDates {
 public:
  const CaptureLimits& Limits();
  // Until Limits is asked, the limits a file can be read with before the zone's rules are: the
  // latest wall clock is tomorrow's in the zone furthest east (UTC+14), which needs no rules.
  // A time read with them is the one Limits would give unless it is a wall clock later than the
  // clock's now in the zone furthest west (UTC-12); ReadWithout says whether it may be kept.
  bool Zoned() const { return limits_.has_value(); }
  const CaptureLimits& WithoutZone();
  bool ReadWithout(const CaptureTime& taken);
  // The capture reader's block, kept from one file to the next.
  CaptureBuffer buffer;

 private:
  std::optional<CaptureLimits> limits_;
  std::optional<CaptureLimits> withoutZone_;
  DateTime westNow_{};  // the clock's time now in the zone furthest west
};

// The build's date source over the item: its path and its facts as the batch read them
// (attributes, last-write and creation times as a FILETIME's 100 ns since 1601, size), which it
// may open for reading (ReadOnlyFile), and what its batch keeps. The program's own source file
// defines it.
Read<ItemTime> StampTimeOf(TextView path, const ItemFacts& facts, BatchDates& dates);

// How the build pairs a batch's sidecars with its photos (routes/sidecars.h), or nullptr for a
// build that stamps each file by its own time. The program's own source file defines it, so
// that only the build that pairs them carries the pairing.
using SidecarPairing = std::unique_ptr<SidecarRoute> (*)(StampPlatform& platform, BatchPaths items);
extern const SidecarPairing kSidecarPairing;

// The item's last-write time in local time, as the modification time is stamped.
Read<DateTime> ModifiedTimeOf(const ItemFacts& facts);

}  // namespace stamp
