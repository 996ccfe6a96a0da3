// AVCHD (an MPEG transport stream: 188-byte packets, or 192 with a 4-byte time code before each):
// the recording date a camcorder writes into the video's H.264 stream, in the MDPM block of an SEI
// message of unregistered user data (UUID 17ee8c60-f84d-11d9-8cd6-0800200c9a66, then "MDPM").
// The block is a count, then records of a tag byte and 4 data bytes in rising order of tag: 0x18
// holds the zone (not applied, as with a photo's Exif) and the year and month, 0x19 the day and
// the time, each field in BCD.
//
// Read bound: the file's first MiB, packet by packet: the first read's 64 KiB, then at most one
// read of the rest of the MiB. The stream of the first video packets is taken as it comes, without
// a buffer: the user data is found by its UUID, its emulation-prevention bytes taken out.
#include "stamps/capture_parts.h"

namespace stamp::capture {
namespace {

constexpr std::uint64_t kMaxRead = 1024 * 1024;
constexpr std::uint8_t kMdpm[] = {0x17, 0xee, 0x8c, 0x60, 0xf8, 0x4d, 0x11, 0xd9, 0x8c, 0xd6,
                                  0x08, 0x00, 0x20, 0x0c, 0x9a, 0x66, 'M',  'D',  'P',  'M'};

int Bcd(std::uint8_t b) { return (b >> 4) > 9 || (b & 15) > 9 ? -1 : (b >> 4) * 10 + (b & 15); }

// The video stream's bytes, one at a time: finds the MDPM block and reads its records. The
// UUID's first byte occurs in it once, so a match that fails starts again at that byte.
class MdpmReader {
 public:
  explicit MdpmReader(Best& best) : best_(best) {}
  bool Done() const { return best_.Rank() <= kExifOriginal; }

  void Take(std::uint8_t b) {
    // 00 00 03: the 03 keeps the stream from showing a start code and is not data.
    if (zeros_ >= 2 && b == 3) {
      zeros_ = 0;
      return;
    }
    zeros_ = b == 0 ? zeros_ + 1 : 0;
    if (matched_ < sizeof kMdpm) {
      matched_ = b == kMdpm[matched_] ? matched_ + 1 : (b == kMdpm[0] ? 1 : 0);
      if (matched_ == sizeof kMdpm) left_ = -1;
      return;
    }
    if (left_ < 0) {  // the count of records
      left_ = b * 5;
      at_ = 0;
      lastTag_ = -1;
      date_ = 0;
      if (left_ == 0) matched_ = 0;
      return;
    }
    record_[at_++] = b;
    if (at_ == 5) Record();
    if (--left_ == 0) matched_ = 0;  // the block's end: look for the next
  }

 private:
  void Record() {
    at_ = 0;
    const int tag = record_[0];
    if (tag <= lastTag_) {  // out of order: the rest is not trusted
      left_ = 1;
      return;
    }
    lastTag_ = tag;
    if (tag == 0x18) {
      date_ = 1;
      std::copy(record_ + 1, record_ + 5, fields_);
    } else if (tag == 0x19 && date_ == 1) {
      const int century = Bcd(fields_[1]), year = Bcd(fields_[2]);
      DateTime t{century * 100 + year, Bcd(fields_[3]), Bcd(record_[1]),
                 Bcd(record_[2]),      Bcd(record_[3]), Bcd(record_[4])};
      if (century >= 0 && year >= 0 && InRange(t)) best_.OfferWallClock(kExifOriginal, t);
      date_ = 0;
    } else {
      date_ = 0;  // 0x19 counts only right after 0x18
    }
  }

  Best& best_;
  int zeros_ = 0;
  std::size_t matched_ = 0;
  int left_ = 0;
  std::uint8_t record_[5] = {};
  int at_ = 0;
  int lastTag_ = -1;
  int date_ = 0;
  std::uint8_t fields_[4] = {};
};

}  // namespace

void ScanMpegTs(Source& s, std::size_t packetSize, std::size_t syncAt, Best& best) {
  const std::uint64_t limit = std::min(s.Size(), kMaxRead) / packetSize * packetSize;
  const std::uint64_t firstEnd = std::min(kBlock, limit) / packetSize * packetSize;
  MdpmReader mdpm(best);
  std::uint32_t videoPid = 0x2000;  // none yet: PIDs have 13 bits
  const std::uint64_t spans[][2] = {{0, firstEnd}, {firstEnd, limit}};
  for (const auto& [from, to] : spans) {
    if (to <= from) continue;
    const Bytes span = s.Get(from, to - from, to);
    for (std::size_t at = 0; at + packetSize <= span.size(); at += packetSize) {
      const Bytes p = span.subspan(at + syncAt, packetSize - syncAt);
      if (p[0] != 0x47) return;  // sync lost: not a stream this reader follows
      const std::uint32_t pid = static_cast<std::uint32_t>(Num(p, 1, 2)) & 0x1FFF;
      const bool unitStart = (p[1] & 0x40) != 0;
      const unsigned control = (p[3] >> 4) & 3u;
      std::size_t payload = 4;
      if ((control & 2) != 0) payload += 1 + std::size_t{p[4]};  // the adaptation field
      if ((control & 1) == 0 || payload >= p.size()) continue;
      if (unitStart && Is(p, payload, std::string_view("\0\0\1", 3)) && p.size() > payload + 8) {
        // A PES packet's start: its stream id names video (E0 to EF); its header is stepped over.
        const bool video = (p[payload + 3] & 0xF0) == 0xE0;
        if (videoPid == 0x2000 && video) videoPid = pid;
        if (pid == videoPid) payload += 9 + std::size_t{p[payload + 8]};
      }
      if (pid != videoPid) continue;
      for (std::size_t i = payload; i < p.size(); ++i) mdpm.Take(p[i]);
      if (mdpm.Done()) return;
    }
  }
}

}  // namespace stamp::capture
