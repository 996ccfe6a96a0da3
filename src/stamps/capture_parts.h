// The capture-time reader's shared parts: the file read through one held block, the rules a
// date-time must meet to count, and the choice of the best-ranked source among those a file
// offers. Each format's scanner is in a file of its own and builds on these.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "stamps/capture_time.h"

namespace stamp::capture {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint64_t kBlock = 64 * 1024;       // the first read, and the least of a later one
constexpr std::uint64_t kMaxTaken = 1024 * 1024;  // the most taken of one box, item or IFD
constexpr int kMaxSteps = 256;                    // boxes, segments or chunks walked at one level
// Items of one HEIF: a photo of many tiles has a few hundred, each with its infe box.
constexpr int kMaxItems = 4096;

inline std::uint64_t Num(Bytes b, std::size_t at, std::size_t n, bool littleEndian = false) {
  if (at > b.size() || n > b.size() - at) return 0;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = littleEndian ? at + n - 1 - i : at + i;
    v = (v << 8) | b[k];
  }
  return v;
}

inline bool Is(Bytes b, std::size_t at, std::string_view text) {
  return at <= b.size() && text.size() <= b.size() - at &&
         std::memcmp(b.data() + at, text.data(), text.size()) == 0;
}

// The file, read through one held block: a request inside the block costs no read.
class Source {
 public:
  // held is the caller's, kept from one file to the next: it is grown, never shrunk, and what a
  // read gives of it is held apart.
  Source(PositionalFile& file, std::uint64_t size, std::vector<std::uint8_t>& held)
      : file_(file), size_(size), held_(held) {}
  std::uint64_t Size() const { return size_; }
  std::uint32_t Error() const { return error_; }

  // The n bytes at `at` when they lie before end and inside the file, else none. They stay valid
  // until the next call.
  Bytes Get(std::uint64_t at, std::uint64_t n, std::uint64_t end) {
    end = std::min(end, size_);
    if (n == 0 || error_ != 0 || at > end || n > end - at || n > kMaxTaken) return {};
    if (at >= heldAt_ && at - heldAt_ <= heldSize_ && n <= heldSize_ - (at - heldAt_)) {
      return Held().subspan(static_cast<std::size_t>(at - heldAt_), static_cast<std::size_t>(n));
    }
    const auto want = static_cast<std::size_t>(std::max(n, std::min(kBlock, end - at)));
    // Grown without a fill when it is large enough already: the read writes what it gives.
    if (held_.size() < want) held_.resize(want);
    heldAt_ = at;
    std::size_t got = 0;
    error_ = file_.ReadAt(at, std::span(held_.data(), want), got);
    heldSize_ = error_ != 0 ? 0 : std::min(got, want);
    if (heldSize_ < n) return {};  // the file is shorter than its size said
    return Held().first(static_cast<std::size_t>(n));
  }

 private:
  Bytes Held() const { return Bytes(held_.data(), heldSize_); }

  PositionalFile& file_;
  std::uint64_t size_;
  std::vector<std::uint8_t>& held_;
  std::uint32_t error_ = 0;
  std::size_t heldSize_ = 0;
  std::uint64_t heldAt_ = 0;
};

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}
constexpr std::int64_t kDays1601 = DaysFromCivil(1601, 1, 1);
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kSeconds1601To1904 =
    static_cast<std::uint64_t>(DaysFromCivil(1904, 1, 1) - kDays1601) * 86400;

inline std::uint64_t FileTimeOf(const DateTime& t) {
  const std::int64_t days = DaysFromCivil(t.year, t.month, t.day) - kDays1601;
  const std::int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  return static_cast<std::uint64_t>(seconds) * kTicksPerSecond;
}

inline bool After(const DateTime& a, const DateTime& b) {
  const int fa[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int fb[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  return std::lexicographical_compare(fb, fb + 6, fa, fa + 6);
}

inline int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Each field in its range, from the year 1800.
inline bool InRange(const DateTime& t) {
  return t.year >= 1800 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
         t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

// A date-time written dddd[:-]dd[:-]dd[ T]dd:dd:dd, up to its first NUL, with at most a
// fraction, a zone or blanks after it; utc when it ends in Z. False for any other text and for a
// field out of its range (all zeros and blanks among them) or a year before 1800.
inline bool ParseDate(Bytes raw, DateTime& t, bool& utc) {
  const auto* chars = reinterpret_cast<const char*>(raw.data());
  std::string_view s(chars, raw.size());
  s = s.substr(0, s.find('\0'));
  if (s.size() < 19) return false;
  static constexpr std::string_view kForm = "dddd:dd:dd dd:dd:dd";
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const char c = s[i];
    const bool ok = kForm[i] == 'd'    ? c >= '0' && c <= '9'
                    : i == 4 || i == 7 ? c == ':' || c == '-'
                    : i == 10          ? c == ' ' || c == 'T'
                                       : c == ':';
    if (!ok) return false;
  }
  const std::string_view rest = s.substr(19);
  if (!rest.empty() && std::string_view(".+-Z ").find(rest[0]) == std::string_view::npos) {
    return false;
  }
  const auto field = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
  };
  t = {field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2), field(17, 2)};
  utc = !rest.empty() && rest.back() == 'Z';
  return InRange(t);
}

// The source that counts, of those offered: the lowest rank wins.
class Best {
 public:
  explicit Best(const CaptureLimits& limits) : limits_(limits) {}
  int Rank() const { return rank_; }
  const CaptureTime& Time() const { return time_; }

  // A date-time as text: one ending in Z is UTC, whatever holds it; any other zone after it is
  // not applied, and the time is taken as its clock wrote it.
  void OfferText(int rank, Bytes text) {
    DateTime t;
    bool utc = false;
    if (rank >= rank_ || !ParseDate(text, t, utc)) return;
    if (utc) return OfferUtc(rank, FileTimeOf(t));
    OfferWallClock(rank, t);
  }
  void OfferWallClock(int rank, const DateTime& t) {
    if (rank >= rank_ || After(t, limits_.latestWallClock)) return;
    Take(rank, {CaptureTime::Kind::kWallClock, t, 0, 0});
  }
  void OfferUtc(int rank, std::uint64_t fileTime, bool zoneless = false,
                std::uint64_t lengthTicks = 0) {
    if (rank >= rank_ || fileTime > limits_.latestUtcFileTime) return;
    Take(rank, {CaptureTime::Kind::kUtc, {}, fileTime, 0, zoneless, lengthTicks});
  }

 private:
  void Take(int rank, const CaptureTime& time) {
    rank_ = rank;
    time_ = time;
  }
  const CaptureLimits& limits_;
  int rank_ = 1000;
  CaptureTime time_;
};

// Ranks of the sources, best first: Exif's original before its digitized, the Exif IFD's before
// IFD0's; then XMP's; then a PNG's text; a video's dates rank apart (its own file holds no other).
constexpr int kExifOriginal = 0, kIfd0Original = 1, kExifDigitized = 2, kIfd0Digitized = 3;
constexpr int kXmpOriginal = 4, kXmpDateCreated = 5, kXmpCreateDate = 6;
constexpr int kPngText = 7;

// Offers the dates an XMP packet holds (capture_xmp.cpp).
void ScanXmp(Bytes packet, Best& best);

// Whole-file scanners of the formats in files of their own, each given the file once its first
// bytes named the format: CRW (capture_crw.cpp), AVI (capture_riff.cpp), and an MPEG transport
// stream of packetSize bytes whose sync byte is syncAt into each packet (capture_mpegts.cpp).
void ScanCrw(Source& s, bool littleEndian, Best& best);
void ScanAvi(Source& s, std::uint64_t riffSize, Best& best);
void ScanMpegTs(Source& s, std::size_t packetSize, std::size_t syncAt, Best& best);

}  // namespace stamp::capture
