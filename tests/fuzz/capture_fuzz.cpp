// Fuzzes the capture-time reader.
//
// Input: the bytes are a whole file, read three ways: as they are; as the start of a file of
// 5 GiB (zeros after them), so that offsets and sizes beyond 32 bits are met; and as they are
// with the read numbered by the first byte (1 to 4) failing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "property.h"
#include "stamps/capture_time.h"

namespace {

using stamp::CaptureLimits;
using stamp::CaptureTime;
using stamp::DateTime;

// --- the properties ---

using fuzz::Property;

Property kReadsInside{"every read lies inside the file and asks at most 1 MiB"};
Property kAnswerValid{
    "an answer is a date-time in its fields' ranges from 1800 to the limit, a UTC time from 1800 "
    "to the limit, or none"};
Property kOneReadForSmall{"a file of at most 64 KiB is read once"};
Property kFewReads{"a file of 5 GiB is read at most 64 times"};
Property kMoovEndsTheWalk{"a fragmented video whose moov is the bytes is read no further than it"};
Property kErrorPassedOn{"a failed read gives its code and no date-time; a good file no code"};

constexpr CaptureLimits kLimits{{2030, 12, 31, 23, 59, 59},
                                135694655990000000ull};              // the same, UTC
constexpr std::uint64_t kFileTime1800 = 6279811200ull * 10'000'000;  // 1800-01-01 UTC

std::string_view input;

void Check(Property& property, bool holds) {
  if (property.Holds(holds)) return;
  fuzz::PrintBytes("input bytes", input);
  std::abort();
}

class FuzzFile final : public stamp::PositionalFile {
 public:
  FuzzFile(std::string_view bytes, std::uint64_t size, int failRead)
      : bytes_(bytes), size_(size), failRead_(failRead) {}

  std::uint32_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into,
                       std::size_t& got) override {
    ++reads;
    // The furthest a read starts: a walk that ends at moov starts none past it.
    if (offset > furthest) furthest = offset;
    Check(kReadsInside,
          offset <= size_ && into.size() <= size_ - offset && into.size() <= 1024 * 1024);
    got = 0;
    if (reads == failRead_) return 5;
    for (std::size_t i = 0; i < into.size(); ++i) {
      into[i] = offset + i < bytes_.size() ? static_cast<std::uint8_t>(bytes_[offset + i]) : 0;
    }
    got = into.size();
    return 0;
  }
  int reads = 0;
  std::uint64_t furthest = 0;

 private:
  std::string_view bytes_;
  std::uint64_t size_;
  int failRead_;
};

bool NotAfter(const DateTime& a, const DateTime& b) {
  const int fa[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int fb[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  for (int i = 0; i < 6; ++i) {
    if (fa[i] != fb[i]) return fa[i] < fb[i];
  }
  return true;
}

bool Valid(const CaptureTime& t) {
  switch (t.kind) {
    case CaptureTime::Kind::kNone:
      return true;
    case CaptureTime::Kind::kUtc:
      return t.error == 0 && t.utcFileTime >= kFileTime1800 &&
             t.utcFileTime <= kLimits.latestUtcFileTime;
    case CaptureTime::Kind::kWallClock: {
      const DateTime& d = t.wallClock;
      static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
      return t.error == 0 && d.year >= 1800 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
             d.day <= kDays[d.month - 1] - (d.month == 2 && !leap ? 1 : 0) && d.hour >= 0 &&
             d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0 && d.second <= 59 &&
             NotAfter(d, kLimits.latestWallClock);
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input = std::string_view(reinterpret_cast<const char*>(data), size);

  FuzzFile small(input, size, 0);
  const CaptureTime plain = stamp::ReadCaptureTime(small, size, kLimits);
  Check(kAnswerValid, Valid(plain));
  Check(kErrorPassedOn, plain.error == 0);
  if (size <= 64 * 1024) Check(kOneReadForSmall, small.reads <= 1);

  const std::uint64_t huge = 5ull << 30;
  FuzzFile large(input, huge, 0);
  const CaptureTime big = stamp::ReadCaptureTime(large, huge, kLimits);
  Check(kAnswerValid, Valid(big));
  Check(kFewReads, large.reads <= 64);

  // The bytes as the moov of a fragmented video: fragments of 4 GiB follow it.
  {
    std::string fragmented(
        "\0\0\0\x10"
        "ftypisom\0\0\0\0",
        16);
    const std::uint64_t moovSize = size + 8;
    if (moovSize <= 0xFFFFFFFF) {
      for (int i = 3; i >= 0; --i) fragmented.push_back(static_cast<char>(moovSize >> (8 * i)));
      fragmented += "moov";
      fragmented.append(input);
      const std::uint64_t moovEnd = fragmented.size();
      fragmented += std::string("\0\0\0\x01mdat\0\0\0\x01\0\0\0\0", 16);
      FuzzFile video(fragmented, moovEnd + (4ull << 30) + 16, 0);
      const CaptureTime t = stamp::ReadCaptureTime(video, moovEnd + (4ull << 30) + 16, kLimits);
      Check(kAnswerValid, Valid(t));
      Check(kMoovEndsTheWalk, video.furthest < moovEnd);
    }
  }

  const int failRead = size > 0 ? 1 + data[0] % 4 : 1;
  FuzzFile failing(input, size, failRead);
  const CaptureTime failed = stamp::ReadCaptureTime(failing, size, kLimits);
  Check(kAnswerValid, Valid(failed));
  Check(kErrorPassedOn, failing.reads < failRead
                            ? failed.error == 0
                            : failed.error == 5 && failed.kind == CaptureTime::Kind::kNone);
  return 0;
}
