// The capture-time reader: where each photo and video format keeps the time it was taken, found
// by following the file's own offsets and lengths, each checked against the bounds of the box,
// segment or file that holds it before it is followed.
//
// The first read takes the file's first 64 KiB, which holds a JPEG's Exif, a PNG's or WebP's
// header chunks, a HEIF's meta box and a raw file's first IFD for nearly every camera. A later
// read starts where the parser needs bytes it does not hold and takes 64 KiB (more only for one
// box, item or IFD taken whole, at most 1 MiB), never past the box, segment or file that holds
// them: a video's media data past the first read is stepped over by its box header.
#include "stamps/capture_time.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace stamp {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint64_t kBlock = 64 * 1024;       // the first read, and the least of a later one
constexpr std::uint64_t kMaxTaken = 1024 * 1024;  // the most taken of one box, item or IFD
constexpr int kMaxSteps = 256;                    // boxes, segments or chunks walked at one level
// Items of one HEIF: a photo of many tiles has a few hundred, each with its infe box.
constexpr int kMaxItems = 4096;

std::uint64_t Num(Bytes b, std::size_t at, std::size_t n, bool littleEndian = false) {
  if (at > b.size() || n > b.size() - at) return 0;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = littleEndian ? at + n - 1 - i : at + i;
    v = (v << 8) | b[k];
  }
  return v;
}

bool Is(Bytes b, std::size_t at, std::string_view text) {
  return at <= b.size() && text.size() <= b.size() - at &&
         std::memcmp(b.data() + at, text.data(), text.size()) == 0;
}

// The block a thread's reads are held in, kept for the thread's next file: a batch's files cost
// no allocation. It grows to the largest read asked (at most kMaxTaken) and goes with the thread.
thread_local std::vector<std::uint8_t> heldBlock;

// The file, read through one held block: a request inside the block costs no read.
class Source {
 public:
  Source(PositionalFile& file, std::uint64_t size) : file_(file), size_(size) {}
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
    if (heldBlock.size() < want) heldBlock.resize(want);
    heldAt_ = at;
    std::size_t got = 0;
    error_ = file_.ReadAt(at, std::span(heldBlock.data(), want), got);
    heldSize_ = error_ != 0 ? 0 : std::min(got, want);
    if (heldSize_ < n) return {};  // the file is shorter than its size said
    return Held().first(static_cast<std::size_t>(n));
  }

 private:
  Bytes Held() const { return Bytes(heldBlock.data(), heldSize_); }

  PositionalFile& file_;
  std::uint64_t size_;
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

std::uint64_t FileTimeOf(const DateTime& t) {
  const std::int64_t days = DaysFromCivil(t.year, t.month, t.day) - kDays1601;
  const std::int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  return static_cast<std::uint64_t>(seconds) * kTicksPerSecond;
}

bool After(const DateTime& a, const DateTime& b) {
  const int fa[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int fb[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  return std::lexicographical_compare(fb, fb + 6, fa, fa + 6);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A date-time written dddd[:-]dd[:-]dd[ T]dd:dd:dd, up to its first NUL, with at most a
// fraction, a zone or blanks after it; utc when it ends in Z. False for any other text and for a
// field out of its range (all zeros and blanks among them) or a year before 1800.
bool ParseDate(Bytes raw, DateTime& t, bool& utc) {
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
  return t.year >= 1800 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DaysInMonth(t.year, t.month) && t.hour <= 23 && t.minute <= 59 && t.second <= 59;
}

// The source that counts, of those offered: the lowest rank wins.
class Best {
 public:
  explicit Best(const CaptureLimits& limits) : limits_(limits) {}
  int Rank() const { return rank_; }
  const CaptureTime& Time() const { return time_; }

  // A date-time as text. A video's value ending in Z is UTC (zoneAware); a photo's time is
  // taken as its clock wrote it, whatever zone follows.
  void OfferText(int rank, Bytes text, bool zoneAware) {
    DateTime t;
    bool utc = false;
    if (rank >= rank_ || !ParseDate(text, t, utc)) return;
    if (zoneAware && utc) return OfferUtc(rank, FileTimeOf(t));
    if (After(t, limits_.latestWallClock)) return;
    Take(rank, {CaptureTime::Kind::kWallClock, t, 0, 0});
  }
  void OfferUtc(int rank, std::uint64_t fileTime) {
    if (rank >= rank_ || fileTime > limits_.latestUtcFileTime) return;
    Take(rank, {CaptureTime::Kind::kUtc, {}, fileTime, 0});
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

// Ranks of the Exif dates: the original before the digitized, the Exif IFD's before IFD0's.
constexpr int kExifOriginal = 0, kIfd0Original = 1, kExifDigitized = 2, kIfd0Digitized = 3;
constexpr int kPngText = 4;

// A TIFF structure, in the file from base up to end or in memory; its offsets count from base.
struct Tiff {
  Source* file = nullptr;
  std::uint64_t base = 0;
  std::uint64_t end = 0;
  Bytes memory;
  bool littleEndian = true;

  Bytes At(std::uint64_t offset, std::uint64_t n) const {
    if (file != nullptr) return offset > end - base ? Bytes{} : file->Get(base + offset, n, end);
    if (offset > memory.size() || n > memory.size() - offset) return {};
    return memory.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(n));
  }
  std::uint64_t Number(Bytes b, std::size_t at, std::size_t n) const {
    return Num(b, at, n, littleEndian);
  }
};

// Offers the dates of the IFD at offset; its Exif IFD pointer, when asked for, goes to exifIfd.
void ScanIfd(const Tiff& tiff, std::uint64_t offset, bool isExifIfd, Best& best,
             std::uint64_t* exifIfd) {
  const std::uint64_t count = std::min<std::uint64_t>(tiff.Number(tiff.At(offset, 2), 0, 2), 1024);
  struct Date {
    int rank;
    std::uint64_t at, n;
  };
  Date dates[2] = {};
  int found = 0;
  {
    const Bytes entries = tiff.At(offset + 2, count * 12);
    for (std::size_t i = 0; i + 12 <= entries.size(); i += 12) {
      const auto tag = tiff.Number(entries, i, 2);
      const auto n = tiff.Number(entries, i + 4, 4);
      const auto value = tiff.Number(entries, i + 8, 4);
      if (tag == 0x8769 && exifIfd != nullptr) *exifIfd = value;
      // A date's 20 bytes never fit in the entry itself: value is their offset.
      if ((tag == 0x9003 || tag == 0x9004) && n > 4 && found < 2) {
        const int rank = tag == 0x9003 ? (isExifIfd ? kExifOriginal : kIfd0Original)
                                       : (isExifIfd ? kExifDigitized : kIfd0Digitized);
        dates[found++] = {rank, value, std::min<std::uint64_t>(n, 32)};
      }
    }
  }  // the entries are read before the values, which may take the held block's place
  for (int i = 0; i < found; ++i)
    best.OfferText(dates[i].rank, tiff.At(dates[i].at, dates[i].n), false);
}

// IFD0 and the Exif IFD it points to; a CR3's CMT2 holds the Exif tags in its IFD0. Only these
// two IFDs are visited, so no loop of IFD offsets can hold the reader.
void ScanTiff(Tiff tiff, bool ifd0IsExif, Best& best) {
  const Bytes header = tiff.At(0, 8);
  if (Is(header, 0, "II")) {
    tiff.littleEndian = true;
  } else if (Is(header, 0, "MM")) {
    tiff.littleEndian = false;
  } else {
    return;  // the magic after the byte order differs among raw formats and is not checked
  }
  const std::uint64_t ifd0 = tiff.Number(header, 4, 4);
  std::uint64_t exifIfd = 0;
  ScanIfd(tiff, ifd0, ifd0IsExif, best, ifd0IsExif ? nullptr : &exifIfd);
  if (exifIfd != 0 && exifIfd != ifd0) ScanIfd(tiff, exifIfd, true, best, nullptr);
}

Tiff InFile(Source& s, std::uint64_t base, std::uint64_t end) { return {&s, base, end, {}, true}; }

// The Exif APP1 segment of the JPEG from at to end; the walk stops at the scan's start.
void ScanJpeg(Source& s, std::uint64_t at, std::uint64_t end, Best& best) {
  if (!Is(s.Get(at, 2, end), 0, "\xFF\xD8")) return;
  std::uint64_t pos = at + 2;
  for (int step = 0; step < kMaxSteps; ++step) {
    const Bytes m = s.Get(pos, 4, end);
    if (m.size() < 4 || m[0] != 0xFF) return;
    const std::uint8_t marker = m[1];
    if (marker == 0xFF) {  // a fill byte before the marker
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return;
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      pos += 2;
      continue;
    }
    const std::uint64_t length = Num(m, 2, 2);
    if (length < 2 || length > end - pos - 2) return;
    const std::uint64_t segmentEnd = pos + 2 + length;
    if (marker == 0xE1 && Is(s.Get(pos + 4, 6, segmentEnd), 0, std::string_view("Exif\0\0", 6))) {
      return ScanTiff(InFile(s, pos + 10, segmentEnd), false, best);
    }
    pos = segmentEnd;
  }
}

// --- ISO base media files: HEIF and AVIF, MP4 and MOV, CR3 ---

struct Box {
  std::uint32_t type = 0;
  std::uint64_t at = 0, payload = 0, end = 0;
};

constexpr std::uint32_t Type(const char (&t)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[3]));
}

// The box whose header starts at `at` inside a parent ending at parentEnd.
bool ReadBox(Source& s, std::uint64_t at, std::uint64_t parentEnd, Box& box) {
  Bytes h = s.Get(at, 16, parentEnd);
  if (h.empty()) h = s.Get(at, 8, parentEnd);  // a last box of fewer than 16 bytes
  if (h.size() < 8) return false;
  std::uint64_t size = Num(h, 0, 4);
  box.type = static_cast<std::uint32_t>(Num(h, 4, 4));
  box.at = at;
  box.payload = at + 8;
  if (size == 1) {  // a 64-bit size follows the type
    if (h.size() < 16) return false;
    size = Num(h, 8, 8);
    box.payload = at + 16;
  } else if (size == 0) {  // to the end of what holds it
    size = parentEnd - at;
  }
  if (size < box.payload - at || size > parentEnd - at) return false;
  box.end = at + size;
  return true;
}

// Calls visit(box) for each box from `at` to end, until it returns false.
template <typename Visit>
void ForEachBox(Source& s, std::uint64_t at, std::uint64_t end, Visit visit,
                int maxSteps = kMaxSteps) {
  Box box;
  for (int step = 0; step < maxSteps && at < end && ReadBox(s, at, end, box); ++step) {
    if (!visit(box)) return;
    at = box.end;
  }
}

// Big-endian fields read one after another inside a box.
struct Cursor {
  Source& s;
  std::uint64_t at, end;
  bool ok = true;
  std::uint64_t Take(std::uint64_t n) {
    if (n == 0 || !ok) return 0;
    const Bytes b = n <= 8 ? s.Get(at, n, end) : Bytes{};
    ok = b.size() == n;
    at += n;
    return Num(b, 0, b.size());
  }
};

// A meta box is a full box in ISO files and a plain one in QuickTime's: a plain one's payload
// starts with its first child's size, never 0.
std::uint64_t MetaChildren(Source& s, const Box& meta) {
  return Num(s.Get(meta.payload, 4, meta.end), 0, 4) == 0 ? meta.payload + 4 : meta.payload;
}

// HEIF: the Exif item named in iinf, found by iloc in the file or in idat, extents joined.
void ScanHeifMeta(Source& s, const Box& meta, Best& best) {
  Box iinf, iloc, idat;
  ForEachBox(s, MetaChildren(s, meta), meta.end, [&](const Box& b) {
    if (b.type == Type("iinf")) iinf = b;
    if (b.type == Type("iloc")) iloc = b;
    if (b.type == Type("idat")) idat = b;
    return true;
  });
  if (iinf.end == 0 || iloc.end == 0) return;
  const std::uint64_t entriesAt =
      iinf.payload + (Num(s.Get(iinf.payload, 1, iinf.end), 0, 1) == 0 ? 6 : 8);
  std::uint64_t exifId = 0;
  bool haveExif = false;
  const auto findExif = [&](const Box& infe) {
    if (infe.type != Type("infe")) return true;
    Cursor c{s, infe.payload, infe.end};
    const std::uint64_t version = c.Take(1);
    c.Take(3);
    if (version < 2) return true;
    const std::uint64_t id = c.Take(version == 2 ? 2 : 4);
    c.Take(2);
    if (c.Take(4) == Type("Exif") && c.ok) {
      exifId = id;
      haveExif = true;
      return false;
    }
    return true;
  };
  ForEachBox(s, entriesAt, iinf.end, findExif, kMaxItems);
  if (!haveExif) return;

  Cursor c{s, iloc.payload, iloc.end};
  const std::uint64_t version = c.Take(1);
  c.Take(3);
  const std::uint64_t sizes = c.Take(2);
  const std::uint64_t offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15,
                      baseSize = (sizes >> 4) & 15, indexSize = version > 0 ? sizes & 15 : 0;
  for (const std::uint64_t n : {offsetSize, lengthSize, baseSize, indexSize}) {
    if (n != 0 && n != 4 && n != 8) return;
  }
  if (version > 2) return;
  const std::uint64_t items = std::min<std::uint64_t>(c.Take(version < 2 ? 2 : 4), kMaxItems);
  for (std::uint64_t i = 0; i < items && c.ok; ++i) {
    const std::uint64_t id = c.Take(version < 2 ? 2 : 4);
    const std::uint64_t method = version > 0 ? c.Take(2) & 15 : 0;
    c.Take(2);  // data reference index
    const std::uint64_t baseOffset = c.Take(baseSize);
    const std::uint64_t extents = c.Take(2);
    if (id != exifId) {
      c.at += extents * (indexSize + offsetSize + lengthSize);
      continue;
    }
    // Construction method 0 counts in the file, 1 in idat's payload; no other is read.
    if (method > 1 || (method == 1 && idat.end == 0)) return;
    const std::uint64_t origin = method == 1 ? idat.payload : 0;
    const std::uint64_t limit = method == 1 ? idat.end : s.Size();
    struct Extent {
      std::uint64_t at, n;
    };
    std::vector<Extent> parts;
    for (std::uint64_t e = 0; e < extents && c.ok && parts.size() < 64; ++e) {
      c.Take(indexSize);
      const std::uint64_t offset = c.Take(offsetSize);
      const std::uint64_t length = c.Take(lengthSize);
      parts.push_back({offset, length});
    }
    if (!c.ok) return;
    std::vector<std::uint8_t> item;
    for (const Extent& part : parts) {
      if (baseOffset > limit - origin || part.at > limit - origin - baseOffset) return;
      const std::uint64_t at = origin + baseOffset + part.at;
      const std::uint64_t left = kMaxTaken - item.size();
      // A length of 0 is the rest of the file (or of idat).
      const std::uint64_t n = std::min(part.n == 0 ? limit - at : part.n, left);
      const Bytes got = s.Get(at, n, limit);
      if (got.size() != n) return;
      item.insert(item.end(), got.begin(), got.end());
    }
    // The item starts with the offset of the TIFF header from the end of that field.
    const Bytes whole(item);
    const std::uint64_t tiffAt = Num(whole, 0, 4);
    if (whole.size() < 4 || tiffAt > whole.size() - 4) return;
    return ScanTiff({nullptr, 0, 0, whole.subspan(static_cast<std::size_t>(4 + tiffAt)), true},
                    false, best);
  }
}

// QuickTime's com.apple.quicktime.creationdate, named in keys and held in ilst.
void ScanQuickTimeMeta(Source& s, const Box& meta, Best& best) {
  static constexpr std::string_view kKey = "com.apple.quicktime.creationdate";
  Box keys, ilst;
  ForEachBox(s, MetaChildren(s, meta), meta.end, [&](const Box& b) {
    if (b.type == Type("keys")) keys = b;
    if (b.type == Type("ilst")) ilst = b;
    return true;
  });
  if (keys.end == 0 || ilst.end == 0) return;
  std::uint64_t index = 0;
  Cursor c{s, keys.payload + 4, keys.end};
  const std::uint64_t count = c.Take(4);
  for (std::uint64_t i = 1; i <= count && c.ok && i <= kMaxSteps; ++i) {
    const std::uint64_t entryAt = c.at;
    const std::uint64_t size = c.Take(4);
    if (size < 8 || size > keys.end - entryAt) return;
    if (size - 8 == kKey.size() && Is(s.Get(entryAt + 8, size - 8, keys.end), 0, kKey)) {
      index = i;
      break;
    }
    c.at = entryAt + size;
  }
  if (index == 0) return;
  ForEachBox(s, ilst.payload, ilst.end, [&](const Box& item) {
    if (item.type != index) return true;
    ForEachBox(s, item.payload, item.end, [&](const Box& data) {
      if (data.type != Type("data") || data.end - data.payload < 8) return true;
      best.OfferText(0,
                     s.Get(data.payload + 8,
                           std::min<std::uint64_t>(data.end - data.payload - 8, 64), data.end),
                     true);
      return false;
    });
    return false;
  });
}

constexpr std::uint8_t kCanonUuid[] = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                       0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};

void ScanMoov(Source& s, const Box& moov, Best& best) {
  ForEachBox(s, moov.payload, moov.end, [&](const Box& b) {
    if (b.type == Type("mvhd")) {
      Cursor c{s, b.payload, b.end};
      const std::uint64_t version = c.Take(1);
      c.Take(3);
      const std::uint64_t seconds = c.Take(version == 1 ? 8 : 4);
      // 0 is unset; the bound keeps the conversion from overflowing (about 58,000 years).
      if (c.ok && seconds != 0 && seconds < (1ull << 40)) {
        best.OfferUtc(1, (seconds + kSeconds1601To1904) * kTicksPerSecond);
      }
    } else if (b.type == Type("meta")) {
      ScanQuickTimeMeta(s, b, best);
    } else if (b.type == Type("udta")) {
      ForEachBox(s, b.payload, b.end, [&](const Box& u) {
        if (u.type == Type("meta")) ScanQuickTimeMeta(s, u, best);
        return true;
      });
    } else if (b.type == Type("uuid")) {
      const Bytes id = s.Get(b.payload, 16, b.end);
      if (id.size() != 16 || std::memcmp(id.data(), kCanonUuid, 16) != 0) return true;
      ForEachBox(s, b.payload + 16, b.end, [&](const Box& cmt) {
        // CMT1 is IFD0 (only its 0x9003 and 0x9004, never 0x0132), CMT2 the Exif IFD.
        if (cmt.type == Type("CMT1") || cmt.type == Type("CMT2")) {
          ScanTiff(InFile(s, cmt.payload, cmt.end), cmt.type == Type("CMT2"), best);
        }
        return true;
      });
    }
    return true;
  });
}

void ScanIsoFile(Source& s, Best& best) {
  ForEachBox(s, 0, s.Size(), [&](const Box& b) {
    if (b.type == Type("meta")) ScanHeifMeta(s, b, best);
    if (b.type == Type("moov")) ScanMoov(s, b, best);
    return true;
  });
}

// --- PNG and WebP ---

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A tEXt or iTXt chunk's Creation Time, when it is one and not compressed.
void OfferPngText(bool international, Bytes data, Best& best) {
  static constexpr std::string_view kKeyword("Creation Time\0", 14);
  if (!Is(data, 0, kKeyword)) return;
  std::size_t at = kKeyword.size();
  if (international) {  // compression flag and method, then language and translated keyword
    if (Num(data, at, 1) != 0) return;
    at += 2;
    for (int field = 0; field < 2; ++field) {
      while (at < data.size() && data[at] != 0) ++at;
      ++at;
    }
    if (at > data.size()) return;
  }
  best.OfferText(kPngText, data.subspan(at), false);
}

// Offers the chunk at pos (its length field) of the PNG; false when there is none.
bool OfferPngChunk(Source& s, std::uint64_t pos, Best& best, std::uint64_t& next, bool& image) {
  const Bytes h = s.Get(pos, 8, s.Size());
  if (h.size() < 8) return false;
  const std::uint64_t length = Num(h, 0, 4);
  const std::uint32_t type = static_cast<std::uint32_t>(Num(h, 4, 4));
  if (length > s.Size() - pos - 8 || s.Size() - pos - 8 - length < 4) return false;
  next = pos + 12 + length;
  image = type == Type("IDAT");
  const std::uint64_t data = pos + 8, dataEnd = data + length;
  if (type == Type("eXIf")) ScanTiff(InFile(s, data, dataEnd), false, best);
  if (type == Type("tEXt") || type == Type("iTXt")) {
    OfferPngText(type == Type("iTXt"), s.Get(data, std::min<std::uint64_t>(length, 256), dataEnd),
                 best);
  }
  return type != Type("IEND");
}

void ScanPng(Source& s, Best& best) {
  const std::uint64_t firstEnd = std::min(kBlock, s.Size());
  std::uint64_t pos = 8;
  bool image = false, pastImage = false;
  for (int step = 0; step < kMaxSteps; ++step) {
    std::uint64_t next = 0;
    // Past the image data, only the chunks in the first read are walked.
    if ((pastImage && pos + 8 > firstEnd) || !OfferPngChunk(s, pos, best, next, image)) break;
    pastImage = pastImage || image;
    pos = next;
  }
  if (!pastImage || best.Rank() <= kIfd0Digitized || pos + 8 <= firstEnd) return;
  // Writers put eXIf just before IEND: the last 64 KiB, read once, are searched for the chunks'
  // types, each taken when a whole chunk ends there and another chunk's header (or the file's
  // end) follows it.
  const std::uint64_t tailAt = std::max(pos, s.Size() - std::min(kBlock, s.Size()));
  std::vector<std::uint64_t> found;
  {
    const Bytes tail = s.Get(tailAt, s.Size() - tailAt, s.Size());
    for (std::size_t i = 4; i + 4 <= tail.size(); ++i) {
      if (!Is(tail, i, "eXIf") && !Is(tail, i, "tEXt") && !Is(tail, i, "iTXt")) continue;
      const std::uint64_t after = i + 8 + Num(tail, i - 4, 4);
      const bool endsFile = after == tail.size();
      const bool chunkFollows = after + 8 <= tail.size() &&
                                IsLetter(tail[static_cast<std::size_t>(after) + 4]) &&
                                IsLetter(tail[static_cast<std::size_t>(after) + 7]);
      if (endsFile || chunkFollows) found.push_back(tailAt + i - 4);
    }
  }
  for (const std::uint64_t at : found) {
    std::uint64_t next = 0;
    bool ignored = false;
    OfferPngChunk(s, at, best, next, ignored);
  }
}

void ScanWebp(Source& s, std::uint64_t riffSize, Best& best) {
  const std::uint64_t end = std::min(s.Size(), riffSize + 8);
  std::uint64_t pos = 12;
  for (int step = 0; step < kMaxSteps && pos < end; ++step) {
    const Bytes h = s.Get(pos, 8, end);
    if (h.size() < 8) return;
    const bool exif = Is(h, 0, "EXIF");
    const std::uint64_t length = Num(h, 4, 4, true);
    if (length > end - pos - 8) return;
    if (exif) {
      const bool prefixed = Is(s.Get(pos + 8, 6, end), 0, std::string_view("Exif\0\0", 6));
      return ScanTiff(InFile(s, pos + 8 + (prefixed ? 6 : 0), pos + 8 + length), false, best);
    }
    pos += 8 + length + (length & 1);
  }
}

}  // namespace

CaptureTime ReadCaptureTime(PositionalFile& file, std::uint64_t size, const CaptureLimits& limits) {
  Source s(file, size);
  Best best(limits);
  std::uint8_t head[16] = {};
  const Bytes first = s.Get(0, std::min<std::uint64_t>(size, 16), size);
  std::copy(first.begin(), first.end(), head);
  const Bytes h(head, first.size());
  if (Is(h, 0, "\xFF\xD8")) {
    ScanJpeg(s, 0, size, best);
  } else if (Is(h, 0, "\x89PNG\r\n\x1A\n")) {
    ScanPng(s, best);
  } else if (Is(h, 0, "RIFF") && Is(h, 8, "WEBP")) {
    ScanWebp(s, Num(h, 4, 4, true), best);
  } else if (Is(h, 0, "FUJIFILMCCD-RAW")) {
    // The embedded JPEG's offset and length, big-endian at 84 and 88.
    const Bytes at = s.Get(84, 8, size);
    const std::uint64_t jpeg = Num(at, 0, 4), length = Num(at, 4, 4);
    if (at.size() == 8 && jpeg <= size && length <= size - jpeg) {
      ScanJpeg(s, jpeg, jpeg + length, best);
    }
  } else if (Is(h, 0, "II") || Is(h, 0, "MM")) {
    ScanTiff(InFile(s, 0, size), false, best);
  } else if (Is(h, 4, "ftyp") || Is(h, 4, "moov") || Is(h, 4, "mdat") || Is(h, 4, "wide") ||
             Is(h, 4, "free") || Is(h, 4, "skip")) {
    ScanIsoFile(s, best);
  }
  if (s.Error() != 0) return {CaptureTime::Kind::kNone, {}, 0, s.Error()};
  return best.Time();
}

}  // namespace stamp
