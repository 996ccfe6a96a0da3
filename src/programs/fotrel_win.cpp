// Fotrel: the stamp is the date-time the photo or video was taken, as the file itself holds it.
// A file that holds none is stamped with its modification time, as Dovrel stamps it, and the
// batch lists it; a folder has no capture time and takes its own modification time unlisted.
#include "programs/program_win.h"
#include "core/texts.h"
#include "routes/sidecars.h"
#include "stamps/capture_time.h"
#include "win/date_source_win.h"
#include "win/read_only_file_win.h"
#include "win/time_win.h"

namespace stamp {

// A sidecar of the batch takes its photo's capture time, so that the pair keeps one stamp.
const SidecarPairing kSidecarPairing = PairSidecars;

Read<ItemTime> StampTimeOf(TextView path, const ItemFacts& facts, BatchDates& dates) {
  if (!IsFolder(facts.attributes)) {
    // Opened once; the size is the one the batch read with the item's facts.
    ReadOnlyFile file(path);
    if (file.error() != 0) return {file.error(), {}};
    // A photo's own clock needs no zone's rules, which cost a start more than its rename: the
    // file is read with the limits that need none, and again with the zone's only where their
    // choice could differ.
    const bool zoned = dates.Zoned();
    CaptureTime taken = ReadCaptureTime(file, facts.size,
                                        zoned ? dates.Limits() : dates.WithoutZone(), dates.buffer);
    if (taken.error == 0 && !zoned && !dates.ReadWithout(taken)) {
      taken = ReadCaptureTime(file, facts.size, dates.Limits(), dates.buffer);
    }
    if (taken.error != 0) return {taken.error, {}};
    if (taken.zoneless) {
      const CaptureLimits& limits = dates.Limits();
      // A video's header time: the file's modification time, in the PC's local time then, tells
      // whether its camera wrote local time there.
      const Read<DateTime> modified = ModifiedTimeOf(facts);
      if (modified.error == 0) {
        const auto offset = static_cast<std::int64_t>(TicksOf(modified.value)) -
                            static_cast<std::int64_t>(facts.lastWrite / 10'000'000 * 10'000'000);
        taken = CameraClockOf(taken, facts.lastWrite, offset, limits);
      }
    }
    if (taken.kind == CaptureTime::Kind::kWallClock) return {0, {taken.wallClock}};
    if (taken.kind == CaptureTime::Kind::kUtc) {
      // As Dovrel turns a file time into local time: the rule in force on that date.
      const FILETIME utc{static_cast<DWORD>(taken.utcFileTime),
                         static_cast<DWORD>(taken.utcFileTime >> 32)};
      const Read<DateTime> local = LocalTimeOf(utc);
      return {local.error, {local.value}};
    }
  }
  const Read<DateTime> modified = ModifiedTimeOf(facts);
  return {modified.error, {modified.value, !IsFolder(facts.attributes)}};
}

}  // namespace stamp
