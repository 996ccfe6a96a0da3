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

#include "stamps/capture_parts.h"

namespace stamp {
namespace {

using namespace capture;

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

// Where an IFD's XMP packet (tag 700) lies, from the TIFF's base.
struct Packet {
  std::uint64_t at = 0, n = 0;
};

// Offers the best two dates of the IFD at offset, whatever their order in it; its Exif IFD
// pointer and its XMP packet, when asked for, go to exifIfd and xmp.
void ScanIfd(const Tiff& tiff, std::uint64_t offset, bool isExifIfd, Best& best,
             std::uint64_t* exifIfd, Packet* xmp) {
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
      if (tag == 700 && xmp != nullptr && n > 4) *xmp = {value, n};
      // A date's 20 bytes never fit in the entry itself: value is their offset.
      if ((tag == 0x9003 || tag == 0x9004) && n > 4) {
        const int rank = tag == 0x9003 ? (isExifIfd ? kExifOriginal : kIfd0Original)
                                       : (isExifIfd ? kExifDigitized : kIfd0Digitized);
        const Date date{rank, value, std::min<std::uint64_t>(n, 32)};
        if (found < 2) {
          dates[found++] = date;
        } else if (Date& worse = dates[dates[0].rank > dates[1].rank ? 0 : 1]; rank < worse.rank) {
          worse = date;  // of equal ranks the earlier is kept
        }
      }
    }
  }  // the entries are read before the values, which may take the held block's place
  for (int i = 0; i < found; ++i) best.OfferText(dates[i].rank, tiff.At(dates[i].at, dates[i].n));
}

// IFD0 and the Exif IFD it points to; a CR3's CMT2 holds the Exif tags in its IFD0. Only these
// two IFDs are visited, so no loop of IFD offsets can hold the reader. IFD0's XMP packet is read
// only when neither gave an Exif date: it may lie far into a raw file.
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
  Packet xmp;
  ScanIfd(tiff, ifd0, ifd0IsExif, best, ifd0IsExif ? nullptr : &exifIfd, &xmp);
  if (exifIfd != 0 && exifIfd != ifd0) ScanIfd(tiff, exifIfd, true, best, nullptr, nullptr);
  if (xmp.n != 0 && best.Rank() > kIfd0Digitized) {
    const std::uint64_t room = tiff.file != nullptr ? tiff.end - tiff.base : tiff.memory.size();
    if (xmp.at < room) ScanXmp(tiff.At(xmp.at, std::min({xmp.n, room - xmp.at, kMaxTaken})), best);
  }
}

Tiff InFile(Source& s, std::uint64_t base, std::uint64_t end) { return {&s, base, end, {}, true}; }

// The Exif APP1 segment of the JPEG from at to end, and its XMP APP1 when the Exif has no date;
// the walk stops at the scan's start, and at the Exif segment when it gave a date.
void ScanJpeg(Source& s, std::uint64_t at, std::uint64_t end, Best& best) {
  static constexpr std::string_view kXmp("http://ns.adobe.com/xap/1.0/\0", 29);
  if (!Is(s.Get(at, 2, end), 0, "\xFF\xD8")) return;
  std::uint64_t pos = at + 2;
  Packet xmp;
  for (int step = 0; step < kMaxSteps; ++step) {
    const Bytes m = s.Get(pos, 4, end);
    if (m.size() < 4 || m[0] != 0xFF) break;
    const std::uint8_t marker = m[1];
    if (marker == 0xFF) {  // a fill byte before the marker
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      pos += 2;
      continue;
    }
    const std::uint64_t length = Num(m, 2, 2);
    if (length < 2 || length > end - pos - 2) break;
    const std::uint64_t segmentEnd = pos + 2 + length;
    if (marker == 0xE1) {
      const Bytes id = s.Get(pos + 4, std::min<std::uint64_t>(length - 2, kXmp.size()), segmentEnd);
      if (Is(id, 0, std::string_view("Exif\0\0", 6))) {
        ScanTiff(InFile(s, pos + 10, segmentEnd), false, best);
        if (best.Rank() <= kIfd0Digitized) return;
      } else if (Is(id, 0, kXmp) && xmp.n == 0) {
        xmp = {pos + 4 + kXmp.size(), segmentEnd - pos - 4 - kXmp.size()};
      }
    }
    pos = segmentEnd;
  }
  if (xmp.n != 0 && best.Rank() > kIfd0Digitized) ScanXmp(s.Get(xmp.at, xmp.n, end), best);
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

// The bytes of item `wanted` of a HEIF, found by iloc in the file or in idat, extents joined (at
// most 1 MiB of them); false when it cannot be read whole.
bool ReadItem(Source& s, const Box& iloc, const Box& idat, std::uint64_t wanted,
              std::vector<std::uint8_t>& item) {
  Cursor c{s, iloc.payload, iloc.end};
  const std::uint64_t version = c.Take(1);
  c.Take(3);
  const std::uint64_t sizes = c.Take(2);
  const std::uint64_t offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15,
                      baseSize = (sizes >> 4) & 15, indexSize = version > 0 ? sizes & 15 : 0;
  for (const std::uint64_t n : {offsetSize, lengthSize, baseSize, indexSize}) {
    if (n != 0 && n != 4 && n != 8) return false;
  }
  if (version > 2) return false;
  const std::uint64_t items = std::min<std::uint64_t>(c.Take(version < 2 ? 2 : 4), kMaxItems);
  for (std::uint64_t i = 0; i < items && c.ok; ++i) {
    const std::uint64_t id = c.Take(version < 2 ? 2 : 4);
    const std::uint64_t method = version > 0 ? c.Take(2) & 15 : 0;
    c.Take(2);  // data reference index
    const std::uint64_t baseOffset = c.Take(baseSize);
    const std::uint64_t extents = c.Take(2);
    if (id != wanted) {
      c.at += extents * (indexSize + offsetSize + lengthSize);
      continue;
    }
    // Construction method 0 counts in the file, 1 in idat's payload; no other is read.
    if (method > 1 || (method == 1 && idat.end == 0)) return false;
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
    if (!c.ok) return false;
    item.clear();
    for (const Extent& part : parts) {
      if (baseOffset > limit - origin || part.at > limit - origin - baseOffset) return false;
      const std::uint64_t at = origin + baseOffset + part.at;
      const std::uint64_t left = kMaxTaken - item.size();
      // A length of 0 is the rest of the file (or of idat).
      const std::uint64_t n = std::min(part.n == 0 ? limit - at : part.n, left);
      const Bytes got = s.Get(at, n, limit);
      if (got.size() != n) return false;
      item.insert(item.end(), got.begin(), got.end());
    }
    return true;
  }
  return false;
}

// HEIF: the Exif item named in iinf, else the XMP packet of its mime item.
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
  std::uint64_t exifId = 0, xmpId = 0;
  bool haveExif = false, haveXmp = false;
  const auto findItems = [&](const Box& infe) {
    if (infe.type != Type("infe")) return true;
    const Bytes e =
        s.Get(infe.payload, std::min<std::uint64_t>(infe.end - infe.payload, 256), infe.end);
    const std::uint64_t version = Num(e, 0, 1);
    if (version < 2 || e.size() < 12) return true;
    const std::size_t idSize = version == 2 ? 2 : 4;
    const std::uint64_t id = Num(e, 4, idSize);
    const std::size_t typeAt = 4 + idSize + 2;
    if (Is(e, typeAt, "Exif")) {
      exifId = id;
      haveExif = true;
    } else if (Is(e, typeAt, "mime") && !haveXmp) {
      // The item's name, then its content type.
      const std::string_view rest(reinterpret_cast<const char*>(e.data()) + typeAt + 4,
                                  e.size() - typeAt - 4);
      const std::size_t nameEnd = rest.find('\0');
      if (nameEnd != std::string_view::npos &&
          rest.substr(nameEnd + 1).starts_with(std::string_view("application/rdf+xml\0", 20))) {
        xmpId = id;
        haveXmp = true;
      }
    }
    return !(haveExif && haveXmp);
  };
  ForEachBox(s, entriesAt, iinf.end, findItems, kMaxItems);
  std::vector<std::uint8_t> item;
  if (haveExif && ReadItem(s, iloc, idat, exifId, item)) {
    // The item starts with the offset of the TIFF header from the end of that field.
    const Bytes whole(item);
    const std::uint64_t tiffAt = Num(whole, 0, 4);
    if (whole.size() >= 4 && tiffAt <= whole.size() - 4) {
      ScanTiff({nullptr, 0, 0, whole.subspan(static_cast<std::size_t>(4 + tiffAt)), true}, false,
               best);
    }
  }
  if (haveXmp && best.Rank() > kIfd0Digitized && ReadItem(s, iloc, idat, xmpId, item)) {
    ScanXmp(item, best);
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
      best.OfferText(0, s.Get(data.payload + 8,
                              std::min<std::uint64_t>(data.end - data.payload - 8, 64), data.end));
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
      const std::size_t field = version == 1 ? 8 : 4;
      const std::uint64_t seconds = c.Take(field);
      c.Take(field);  // modification time
      const std::uint64_t scale = c.Take(4), length = c.Take(field);
      // A length unknown (all ones) or beyond a day is taken as none: it only widens the window
      // in which the header is compared with the file's modification time.
      const std::uint64_t lengthSeconds =
          scale == 0 || length / scale > 86400 ? 0 : (length + scale - 1) / scale;
      // 0 is unset; the bound keeps the conversion from overflowing (about 58,000 years).
      if (seconds != 0 && seconds < (1ull << 40)) {
        best.OfferUtc(1, (seconds + kSeconds1601To1904) * kTicksPerSecond, true,
                      lengthSeconds * kTicksPerSecond);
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

// The top-level boxes, each read by its header (256 at most): media data and a fragmented
// video's fragments are stepped over, and the walk ends at the box that gave the file's dates: a
// video's moov holds all it has, a photo's meta its Exif; a JPEG XL keeps its Exif in a box of
// its own and its XMP in an xml box (a Brotli-compressed brob box of either is not read).
void ScanIsoFile(Source& s, Best& best) {
  Box xml;
  ForEachBox(s, 0, s.Size(), [&](const Box& b) {
    if (b.type == Type("moov")) {
      ScanMoov(s, b, best);
      return false;
    }
    if (b.type == Type("meta")) ScanHeifMeta(s, b, best);
    if (b.type == Type("Exif")) {
      // The offset of the TIFF header from the end of that field comes first.
      const std::uint64_t tiffAt = Num(s.Get(b.payload, 4, b.end), 0, 4);
      if (b.end - b.payload >= 4 && tiffAt <= b.end - b.payload - 4) {
        ScanTiff(InFile(s, b.payload + 4 + tiffAt, b.end), false, best);
      }
    }
    if (b.type == Type("xml ") && xml.end == 0) xml = b;
    return best.Rank() > kIfd0Digitized;
  });
  if (xml.end != 0 && best.Rank() > kXmpOriginal) {
    ScanXmp(s.Get(xml.payload, std::min(xml.end - xml.payload, kMaxTaken), xml.end), best);
  }
}

// --- PNG and WebP ---

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A date-time in the form of RFC 1123, the form PNG writers are told to use for Creation Time:
// "Sat, 04 May 2019 13:22:10 +0000", the day's name optional. GMT, UT and Z name UTC; a numeric
// zone is not applied, as with any other form.
bool ParseRfc1123(Bytes raw, DateTime& t, bool& utc) {
  std::string_view s(reinterpret_cast<const char*>(raw.data()), raw.size());
  s = s.substr(0, s.find('\0'));
  if (s.size() > 5 && s[3] == ',' && s[4] == ' ') s.remove_prefix(5);
  const auto digits = [&](std::size_t n, int& v) {
    if (s.size() < n) return false;
    v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      v = v * 10 + (s[i] - '0');
    }
    s.remove_prefix(n);
    return true;
  };
  const auto take = [&](std::string_view text) {
    if (!s.starts_with(text)) return false;
    s.remove_prefix(text.size());
    return true;
  };
  static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (!digits(2, t.day) && !digits(1, t.day)) return false;
  if (!take(" ") || s.size() < 4) return false;
  const std::size_t month = kMonths.find(s.substr(0, 3));
  if (month == std::string_view::npos || month % 3 != 0) return false;
  t.month = static_cast<int>(month / 3) + 1;
  s.remove_prefix(3);
  if (!take(" ") || !digits(4, t.year) || !take(" ") || !digits(2, t.hour) || !take(":") ||
      !digits(2, t.minute) || !take(":") || !digits(2, t.second)) {
    return false;
  }
  int zone = 0;
  utc = take(" GMT") || take(" UTC") || take(" UT") || take(" Z");
  if (!utc && (take(" +") || take(" -")) && !digits(4, zone)) return false;
  return s.empty() && t.year >= 1800 && t.month >= 1 && t.day >= 1 &&
         t.day <= DaysInMonth(t.year, t.month) && t.hour <= 23 && t.minute <= 59 && t.second <= 59;
}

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
  DateTime t;
  bool utc = false;
  if (best.Rank() > kPngText && ParseRfc1123(data.subspan(at), t, utc)) {
    return utc ? best.OfferUtc(kPngText, FileTimeOf(t)) : best.OfferWallClock(kPngText, t);
  }
  best.OfferText(kPngText, data.subspan(at));
}

// The XMP packet of an iTXt chunk's data, when it holds one uncompressed: its keyword, the
// compression flag and method, and the empty language and translated keyword come first.
Bytes PngXmp(Bytes data) {
  static constexpr std::string_view kKeyword("XML:com.adobe.xmp\0", 18);
  if (!Is(data, 0, kKeyword) || Num(data, kKeyword.size(), 1) != 0) return {};
  std::size_t at = kKeyword.size() + 2;
  for (int field = 0; field < 2; ++field) {
    while (at < data.size() && data[at] != 0) ++at;
    ++at;
  }
  return at > data.size() ? Bytes{} : data.subspan(at);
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
    const Bytes text = s.Get(data, std::min<std::uint64_t>(length, 256), dataEnd);
    if (type == Type("iTXt") && !PngXmp(text).empty() && best.Rank() > kXmpOriginal) {
      // The whole chunk, at most 1 MiB of it: a packet is usually a few KiB.
      ScanXmp(PngXmp(s.Get(data, std::min(length, kMaxTaken), dataEnd)), best);
    } else {
      OfferPngText(type == Type("iTXt"), text, best);
    }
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

// WebP: its EXIF chunk, and its XMP chunk (which writers put after it) when the Exif has no date.
// The walk keeps to the RIFF size and the file, 256 chunks at most.
void ScanWebp(Source& s, std::uint64_t riffSize, Best& best) {
  const std::uint64_t end = std::min(s.Size(), riffSize + 8);
  std::uint64_t pos = 12;
  for (int step = 0; step < kMaxSteps && pos < end; ++step) {
    const Bytes h = s.Get(pos, 8, end);
    if (h.size() < 8) return;
    const bool exif = Is(h, 0, "EXIF"), xmp = Is(h, 0, "XMP ");
    const std::uint64_t length = Num(h, 4, 4, true);
    if (length > end - pos - 8) return;
    if (exif) {
      const bool prefixed = Is(s.Get(pos + 8, 6, end), 0, std::string_view("Exif\0\0", 6));
      ScanTiff(InFile(s, pos + 8 + (prefixed ? 6 : 0), pos + 8 + length), false, best);
      if (best.Rank() <= kIfd0Digitized) return;
    } else if (xmp) {
      return ScanXmp(s.Get(pos + 8, std::min(length, kMaxTaken), end), best);
    }
    pos += 8 + length + (length & 1);
  }
}

// A file that is an XMP packet starts with its packet wrapper, its xmpmeta element or an XML
// declaration, after a UTF-8 byte-order mark if it has one.
bool IsXmpPacket(Bytes h) {
  const std::size_t at = Is(h, 0, "\xEF\xBB\xBF") ? 3 : 0;
  return Is(h, at, "<?xpacket") || Is(h, at, "<x:xmpmeta") || Is(h, at, "<?xml");
}

// Civil date of days since 1970-01-01.
DateTime CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp + (mp < 10 ? 3 : -9);
  DateTime t;
  t.year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  t.month = static_cast<int>(m);
  t.day = static_cast<int>(d);
  return t;
}

}  // namespace

std::uint64_t TicksOf(const DateTime& t) { return FileTimeOf(t); }

DateTime DateTimeOfTicks(std::uint64_t ticks) {
  const std::uint64_t seconds = ticks / kTicksPerSecond;
  DateTime t = CivilFromDays(static_cast<std::int64_t>(seconds / 86400) + kDays1601);
  t.hour = static_cast<int>(seconds % 86400 / 3600);
  t.minute = static_cast<int>(seconds % 3600 / 60);
  t.second = static_cast<int>(seconds % 60);
  return t;
}

CaptureTime CameraClockOf(const CaptureTime& video, std::uint64_t modifiedUtc,
                          std::int64_t localOffset, const CaptureLimits& limits) {
  if (video.kind != CaptureTime::Kind::kUtc || !video.zoneless || modifiedUtc == 0) return video;
  constexpr std::uint64_t kMinute = 60 * kTicksPerSecond;
  const std::uint64_t header = video.utcFileTime;
  const std::uint64_t before = video.lengthTicks + 10 * kMinute;
  const std::uint64_t low = modifiedUtc > before ? modifiedUtc - before : 0;
  const std::uint64_t high = modifiedUtc + kMinute;
  const auto inWindow = [&](std::uint64_t t) { return t >= low && t <= high; };
  // The header's digits read as the PC's local time, as UTC.
  const std::int64_t asLocal = static_cast<std::int64_t>(header) - localOffset;
  if (asLocal < 0 || !inWindow(static_cast<std::uint64_t>(asLocal)) || inWindow(header)) {
    return video;
  }
  const DateTime wall = DateTimeOfTicks(header);
  if (After(wall, limits.latestWallClock)) return video;
  return {CaptureTime::Kind::kWallClock, wall, 0, 0};
}

CaptureTime ReadCaptureTime(PositionalFile& file, std::uint64_t size, const CaptureLimits& limits) {
  CaptureBuffer buffer;
  return ReadCaptureTime(file, size, limits, buffer);
}

CaptureTime ReadCaptureTime(PositionalFile& file, std::uint64_t size, const CaptureLimits& limits,
                            CaptureBuffer& buffer) {
  Source s(file, size, buffer.held);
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
  } else if ((Is(h, 0, "II") || Is(h, 0, "MM")) && Is(h, 6, "HEAPCCDR")) {
    ScanCrw(s, Is(h, 0, "II"), best);
  } else if (Is(h, 0, "II") || Is(h, 0, "MM")) {
    ScanTiff(InFile(s, 0, size), false, best);
  } else if (Is(h, 0, "RIFF") && Is(h, 8, "AVI ")) {
    ScanAvi(s, Num(h, 4, 4, true), best);

  } else if (Is(h, 4, "ftyp") || Is(h, 4, "moov") || Is(h, 4, "mdat") || Is(h, 4, "wide") ||
             Is(h, 4, "free") || Is(h, 4, "skip") ||
             Is(h, 0, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12))) {
    ScanIsoFile(s, best);
  } else if (IsXmpPacket(h)) {
    // A sidecar: its first MiB, in one read beyond the first when it is larger than 64 KiB.
    ScanXmp(s.Get(0, std::min(size, kMaxTaken), size), best);
  } else if (const std::size_t syncAt = Is(h, 0, "G") ? 0 : 4; Is(h, syncAt, "G")) {
    // A transport stream: a sync byte, and the next one packet on (188 bytes, or 192 with the
    // time code before each).
    const std::size_t packet = 188 + syncAt;
    if (Is(s.Get(packet + syncAt, 1, size), 0, "G")) ScanMpegTs(s, packet, syncAt, best);
  }
  if (s.Error() != 0) return {CaptureTime::Kind::kNone, {}, 0, s.Error()};
  return best.Time();
}

}  // namespace stamp
