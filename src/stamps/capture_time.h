// The date-time a photo or video was taken, read from the file's own metadata by a bounded
// reader: a few positional reads, every length and offset checked against the file's size and
// what was read before it is followed, and every answer a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include <span>

#include "stamps/stamp.h"

namespace stamp {

// Positional reads of one open file.
class PositionalFile {
 public:
  // Reads up to into.size() bytes at offset into into; got is how many were read (fewer only at
  // the file's end). 0 when done, else the system's error code.
  virtual std::uint32_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into,
                               std::size_t& got) = 0;

 protected:
  ~PositionalFile() = default;
};

// What the file says of when it was taken.
struct CaptureTime {
  enum class Kind {
    kNone,       // no source counts (or an unknown format): the caller falls back
    kWallClock,  // a photo's time, or a video's creation date, as its clock wrote it
    kUtc,        // a video's time in UTC (mvhd, or a creation date ending in Z)
  };
  Kind kind = Kind::kNone;
  DateTime wallClock;             // kWallClock
  std::uint64_t utcFileTime = 0;  // kUtc: 100 ns since 1601-01-01 UTC, as a FILETIME counts
  std::uint32_t error = 0;        // a read failed: the system's reason (kind is kNone)
  // kUtc from a video's header (mvhd), which names no zone: the camera may have written its
  // local clock there (CameraClockOf tells). lengthTicks is the video's length, in 100 ns.
  bool zoneless = false;
  std::uint64_t lengthTicks = 0;
};

// The latest values that count: later ones are a camera's clock gone wrong. The caller takes
// both from the PC's clock (tomorrow).
struct CaptureLimits {
  DateTime latestWallClock;
  std::uint64_t latestUtcFileTime = 0;
};

// The block a reader's reads are held in, kept by its caller from one file to the next, so that a
// batch's files cost no allocation: it grows to the largest read asked (at most 1 MiB).
struct CaptureBuffer {
  std::vector<std::uint8_t> held;
};

// Reads the capture time of a file of size bytes through buffer. An XMP sidecar (a file that is
// an XMP packet) gives its packet's dates, as XmpCaptureTime reads them.
CaptureTime ReadCaptureTime(PositionalFile& file, std::uint64_t size, const CaptureLimits& limits,
                            CaptureBuffer& buffer);
// The same through a buffer of its own, for one file.
CaptureTime ReadCaptureTime(PositionalFile& file, std::uint64_t size, const CaptureLimits& limits);

// A video's header time (zoneless) taken as the wall clock its camera wrote when the file's
// modification time shows a camera that wrote local time: read as the PC's local time, the header
// lies between the modification time less the video's length less 10 minutes and the
// modification time plus 1 minute, and read as UTC it does not. Any other time is returned as it
// is. modifiedUtc counts as a FILETIME; localOffset is the PC's local time less UTC at the
// modification time, in 100 ns.
CaptureTime CameraClockOf(const CaptureTime& video, std::uint64_t modifiedUtc,
                          std::int64_t localOffset, const CaptureLimits& limits);

// A wall-clock date-time counted as a FILETIME counts (100 ns since 1601-01-01), and back: how a
// local time and its UTC differ.
std::uint64_t TicksOf(const DateTime& t);
DateTime DateTimeOfTicks(std::uint64_t ticks);

// The best date of an XMP packet's bytes (a sidecar's, or a packet taken from a photo): its
// exif:DateTimeOriginal, else photoshop:DateCreated, else xmp:CreateDate, each counting only
// with a time; as its clock wrote it, a zone after it not applied, one ending in Z in UTC.
CaptureTime XmpCaptureTime(std::span<const std::uint8_t> packet, const CaptureLimits& limits);

}  // namespace stamp
