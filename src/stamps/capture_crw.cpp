// CRW (the camera heap file): the capture time of its time-stamp record, tag 0x180e, found in the
// root heap or the heaps inside it.
//
// Read bound: a heap keeps the offset of its record table in its last 4 bytes, so the root's table
// lies at the file's end: the last 64 KiB are read once, which holds the root's table and the
// small property heaps that cameras write just before it. A heap outside them costs a read for
// its table; 16 heaps at most, three levels deep, are visited, and the walk ends at the first
// time stamp that counts.
#include "stamps/capture_parts.h"

namespace stamp::capture {
namespace {

constexpr std::uint16_t kTimeStamp = 0x180e;
constexpr int kMaxDepth = 3;
constexpr int kMaxHeaps = 16;
constexpr std::size_t kMaxChildren = 8;
constexpr std::uint64_t kSeconds1601To1970 =
    static_cast<std::uint64_t>(DaysFromCivil(1970, 1, 1) - kDays1601) * 86400;

struct Walk {
  Source& s;
  bool littleEndian;
  Best& best;
  int heapsLeft = kMaxHeaps;
};

// The record's first field: the camera's clock as seconds since 1970 counted as if it were UTC
// (its fields after it name the camera's zone, which is not applied, as with a photo's Exif). 0 is
// unset.
void OfferTimeStamp(Walk& w, std::uint64_t seconds) {
  if (seconds == 0) return;
  w.best.OfferWallClock(kExifOriginal,
                        DateTimeOfTicks((seconds + kSeconds1601To1970) * kTicksPerSecond));
}

// The heap from at to end: its records, and the heaps among them, depth levels below the root.
void ScanHeap(Walk& w, std::uint64_t at, std::uint64_t end, int depth) {
  if (end - at < 6 || w.heapsLeft-- <= 0) return;
  const std::uint64_t tableOffset = Num(w.s.Get(end - 4, 4, end), 0, 4, w.littleEndian);
  if (tableOffset > end - 4 - 2 - at) return;
  const std::uint64_t tableAt = at + tableOffset;
  const std::uint64_t count =
      std::min<std::uint64_t>(Num(w.s.Get(tableAt, 2, end), 0, 2, w.littleEndian), kMaxSteps);
  struct Child {
    std::uint64_t at, end;
  };
  Child children[kMaxChildren] = {};
  std::size_t found = 0;
  {
    // Records of 10 bytes: the tag, then the data's length and offset in the heap (or, for a
    // tag stored in the record, 8 bytes of data).
    const Bytes records = w.s.Get(tableAt + 2, std::min(count * 10, end - 4 - tableAt - 2), end);
    for (std::size_t i = 0; i + 10 <= records.size(); i += 10) {
      const auto tag = static_cast<std::uint16_t>(Num(records, i, 2, w.littleEndian));
      const std::uint64_t length = Num(records, i + 2, 4, w.littleEndian);
      const std::uint64_t offset = Num(records, i + 6, 4, w.littleEndian);
      const unsigned storage = tag & 0xC000u, type = tag & 0x3800u;
      if ((tag & 0x3FFFu) == kTimeStamp) {
        if (storage == 0x4000) return OfferTimeStamp(w, Num(records, i + 2, 4, w.littleEndian));
        if (storage == 0 && length >= 4 && tableAt - at >= 4 && offset <= tableAt - at - 4) {
          // Its value lies in the heap before the table.
          const Bytes value = w.s.Get(at + offset, 4, tableAt);
          return OfferTimeStamp(w, Num(value, 0, 4, w.littleEndian));
        }
      }
      const bool isHeap = storage == 0 && (type == 0x2800 || type == 0x3000);
      if (isHeap && depth < kMaxDepth && found < kMaxChildren && offset <= tableAt - at &&
          length <= tableAt - at - offset) {
        children[found++] = {at + offset, at + offset + length};
      }
    }
  }  // the records are read before the heaps inside, which may take the held block's place
  for (std::size_t i = 0; i < found && w.best.Rank() > kExifOriginal; ++i) {
    ScanHeap(w, children[i].at, children[i].end, depth + 1);
  }
}

}  // namespace

void ScanCrw(Source& s, bool littleEndian, Best& best) {
  const Bytes header = s.Get(0, 14, s.Size());
  const std::uint64_t headerLength = Num(header, 2, 4, littleEndian);
  if (header.size() < 14 || headerLength < 14 || headerLength > s.Size()) return;
  // The last 64 KiB in one read: the root's table and the heaps cameras write before it.
  const std::uint64_t tail = std::min(kBlock, s.Size() - headerLength);
  s.Get(s.Size() - tail, tail, s.Size());
  Walk w{s, littleEndian, best};
  ScanHeap(w, headerLength, s.Size(), 0);
}

}  // namespace stamp::capture
