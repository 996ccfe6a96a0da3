// The capture-time reader over small files made here from bytes: each format's place for the
// date, the rules a value must meet to count, cut and malformed files, and the reads it makes.
#include "stamps/capture_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stamp {
namespace {

using Buf = std::vector<std::uint8_t>;

// --- building files ---

void Put(Buf& b, std::uint64_t v, int n, bool le = false) {
  for (int i = 0; i < n; ++i) {
    const int shift = 8 * (le ? i : n - 1 - i);
    b.push_back(static_cast<std::uint8_t>(v >> shift));
  }
}
Buf Str(std::string_view s) { return Buf(s.begin(), s.end()); }
Buf Cat(std::initializer_list<Buf> parts) {
  Buf out;
  for (const Buf& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Buf Num(std::uint64_t v, int n, bool le = false) {
  Buf b;
  Put(b, v, n, le);
  return b;
}

struct Entry {
  std::uint16_t tag;
  std::string text;
};

// A TIFF: header, IFD0 (its Exif IFD pointer first when exif is not empty, value field at 18),
// the Exif IFD, then the values. magic replaces the two bytes after the byte order.
Buf MakeTiff(bool le, const std::vector<Entry>& ifd0, const std::vector<Entry>& exif = {},
             std::string_view magic = "") {
  const std::size_t n0 = ifd0.size() + (exif.empty() ? 0 : 1);
  const std::size_t exifAt = 8 + 2 + 12 * n0 + 4;
  std::size_t valueAt = exifAt + (exif.empty() ? 0 : 2 + 12 * exif.size() + 4);
  Buf out = Str(le ? "II" : "MM");
  if (magic.empty()) {
    Put(out, 42, 2, le);
  } else {
    out.insert(out.end(), magic.begin(), magic.end());
  }
  Put(out, 8, 4, le);
  Buf values;
  const auto ifd = [&](const std::vector<Entry>& entries, bool pointer) {
    Put(out, entries.size() + (pointer ? 1 : 0), 2, le);
    if (pointer) {
      Put(out, 0x8769, 2, le), Put(out, 4, 2, le), Put(out, 1, 4, le), Put(out, exifAt, 4, le);
    }
    for (const Entry& e : entries) {
      Put(out, e.tag, 2, le), Put(out, 2, 2, le), Put(out, e.text.size() + 1, 4, le);
      Put(out, valueAt + values.size(), 4, le);
      values.insert(values.end(), e.text.begin(), e.text.end());
      values.push_back(0);
    }
    Put(out, 0, 4, le);
  };
  ifd(ifd0, !exif.empty());
  if (!exif.empty()) ifd(exif, false);
  out.insert(out.end(), values.begin(), values.end());
  return out;
}

Buf ExifTiff(bool le, const std::string& original) {
  return MakeTiff(le, {}, {{0x9003, original}});
}

Buf Segment(std::uint8_t marker, const Buf& payload) {
  return Cat({{0xFF, marker}, Num(payload.size() + 2, 2), payload});
}
// SOI, JFIF, the Exif APP1, a quantization table, the scan's start and some of its data, EOI.
Buf MakeJpeg(const Buf& tiff) {
  return Cat({{0xFF, 0xD8},
              Segment(0xE0, Str(std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14))),
              Segment(0xE1, Cat({Str(std::string("Exif\0\0", 6)), tiff})),
              Segment(0xDB, Buf(65, 1)),
              Segment(0xDA, Buf(10, 0)),
              Buf(300, 0x55),
              {0xFF, 0xD9}});
}

Buf Chunk(std::string_view type, const Buf& data) {
  return Cat({Num(data.size(), 4), Str(type), data, Num(0, 4)});
}
Buf PngText(std::string_view keyword, std::string_view text) {
  return Chunk("tEXt", Cat({Str(keyword), {0}, Str(text)}));
}
Buf MakePng(const Buf& beforeImage, std::size_t imageBytes, const Buf& afterImage) {
  return Cat({Str("\x89PNG\r\n\x1A\n"), Chunk("IHDR", Buf(13, 0)), beforeImage,
              Chunk("IDAT", Buf(imageBytes, 0x33)), afterImage, Chunk("IEND", {})});
}

Buf MakeWebp(const Buf& exif) {
  const Buf chunks = Cat({Str("VP8X"), Num(10, 4, true), Buf(10, 0), Str("VP8 "), Num(7, 4, true),
                          Buf(8, 0x11),  // odd length, padded
                          Str("EXIF"), Num(exif.size(), 4, true), exif});
  return Cat({Str("RIFF"), Num(chunks.size() + 4, 4, true), Str("WEBP"), chunks});
}

Buf Box(std::string_view type, const Buf& payload) {
  return Cat({Num(payload.size() + 8, 4), Str(type), payload});
}
Buf FullBox(std::string_view type, std::uint8_t version, const Buf& payload) {
  return Box(type, Cat({{version, 0, 0, 0}, payload}));
}
Buf Ftyp(std::string_view brand) { return Box("ftyp", Cat({Str(brand), Num(0, 4), Str(brand)})); }

constexpr DateTime kShot{2003, 3, 14, 16, 42, 8};
constexpr const char* kShotText = "2003:03:14 16:42:08";
constexpr CaptureLimits kLimits{{2024, 1, 1, 0, 0, 0}, 133485408000000000};  // 2024-01-01Z

// --- reading them ---

// A file of pieces at offsets, zeros elsewhere, that counts its reads and fails the read numbered
// failRead with error 23. A read past its end is a fault of the reader.
class FakeFile final : public PositionalFile {
 public:
  explicit FakeFile(Buf bytes) : size(bytes.size()) { pieces.emplace_back(0, std::move(bytes)); }
  FakeFile(std::vector<std::pair<std::uint64_t, Buf>> parts, std::uint64_t total)
      : size(total), pieces(std::move(parts)) {}

  std::uint32_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into,
                       std::size_t& got) override {
    ++reads;
    EXPECT_LE(offset, size);
    EXPECT_LE(into.size(), size - std::min(offset, size)) << "a read past the file's end";
    got = 0;
    if (reads == failRead) return 23;
    got = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), size - offset));
    std::fill(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(got), 0);
    for (const auto& [at, bytes] : pieces) {
      const std::uint64_t from = std::max(at, offset),
                          to = std::min(at + bytes.size(), offset + got);
      for (std::uint64_t i = from; i < to; ++i) into[i - offset] = bytes[i - at];
    }
    bytesRead += got;
    readEnd = std::max(readEnd, offset + got);
    return 0;
  }

  std::uint64_t size;
  std::vector<std::pair<std::uint64_t, Buf>> pieces;
  int reads = 0;
  int failRead = 0;
  std::uint64_t bytesRead = 0;
  std::uint64_t readEnd = 0;  // the end of the furthest byte read
};

std::string Describe(const CaptureTime& t) {
  char text[64];
  switch (t.kind) {
    case CaptureTime::Kind::kWallClock:
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wallClock.year,
                    t.wallClock.month, t.wallClock.day, t.wallClock.hour, t.wallClock.minute,
                    t.wallClock.second);
      return text;
    case CaptureTime::Kind::kUtc:
      return "utc " + std::to_string(t.utcFileTime);
    case CaptureTime::Kind::kNone:
      break;
  }
  return t.error != 0 ? "error " + std::to_string(t.error) : "none";
}

std::string Read(const Buf& bytes, const CaptureLimits& limits = kLimits) {
  FakeFile file(bytes);
  return Describe(ReadCaptureTime(file, file.size, limits));
}

constexpr const char* kShotSeen = "2003-03-14 16:42:08";

// --- the rules a value meets ---

TEST(CaptureTime, AValueCountsOnlyInItsFormAndRanges) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"2003:03:14 16:42:08", kShotSeen},
      {"2003-03-14T16:42:08", kShotSeen},
      {"2003-03-14 16:42:08", kShotSeen},
      {"2003:03:14 16:42:08.123+09:00", kShotSeen},  // fraction and zone after it, not applied
      {"2003:03:14 16:42:08Z", "utc 126921337280000000"},  // Z is UTC, whatever holds it
      {"2003:03:14 16:42:081", "none"},
      {"2003:03:14 16:42", "none"},
      {"2003/03/14 16:42:08", "none"},
      {"2003:03:14_16:42:08", "none"},
      {"2003:03:14 16-42-08", "none"},
      {" 2003:03:14 16:42:0", "none"},
      {"0000:00:00 00:00:00", "none"},
      {"    :  :     :  :  ", "none"},
      {"", "none"},
      {"2003:13:14 16:42:08", "none"},
      {"2003:00:14 16:42:08", "none"},
      {"2003:03:00 16:42:08", "none"},
      {"2003:04:31 16:42:08", "none"},
      {"2003:02:29 16:42:08", "none"},
      {"2004:02:29 23:59:59", "2004-02-29 23:59:59"},
      {"1900:02:29 12:00:00", "none"},
      {"2000:02:29 12:00:00", "2000-02-29 12:00:00"},
      {"2003:03:14 24:00:00", "none"},
      {"2003:03:14 16:60:08", "none"},
      {"2003:03:14 16:42:60", "none"},
      {"1799:12:31 23:59:59", "none"},
      {"1800:01:01 00:00:00", "1800-01-01 00:00:00"},
      {"2024:01:01 00:00:00", "2024-01-01 00:00:00"},  // the latest that counts
      {"2024:01:01 00:00:01", "none"},
      {"2099:01:01 00:00:00", "none"},
  };
  for (const Case& c : cases) {
    for (const bool le : {true, false}) {
      EXPECT_EQ(Read(MakeJpeg(ExifTiff(le, c.text))), c.expected) << c.text << " le=" << le;
    }
  }
}

TEST(CaptureTime, TheOriginalBeforeTheDigitizedAndTheExifIfdBeforeIfd0) {
  const std::string bad = "0000:00:00 00:00:00";
  const std::string a = "2001:01:01 01:01:01", b = "2002:02:02 02:02:02", c = "2003:03:03 03:03:03";
  struct Case {
    std::vector<Entry> ifd0, exif;
    const char* expected;
  } cases[] = {
      {{}, {{0x9004, b}, {0x9003, a}}, "2001-01-01 01:01:01"},
      {{}, {{0x9003, bad}, {0x9004, b}}, "2002-02-02 02:02:02"},
      {{{0x9003, c}}, {{0x9003, a}}, "2001-01-01 01:01:01"},  // the Exif IFD's wins
      {{{0x9003, c}}, {{0x9004, b}}, "2003-03-03 03:03:03"},  // IFD0's original (NEF, DNG)
      {{{0x9003, c}}, {{0x9003, bad}}, "2003-03-03 03:03:03"},
      {{{0x9004, c}}, {{0x9003, bad}}, "2003-03-03 03:03:03"},
      {{{0x0132, c}}, {{0x9003, bad}}, "none"},  // the file's own time never
      {{{0x9003, bad}}, {{0x9004, bad}}, "none"},
  };
  for (const Case& k : cases) {
    for (const bool le : {true, false}) {
      EXPECT_EQ(Read(MakeTiff(le, k.ifd0, k.exif)), k.expected) << k.expected << " le=" << le;
      EXPECT_EQ(Read(MakeJpeg(MakeTiff(le, k.ifd0, k.exif))), k.expected) << k.expected;
    }
  }
}

// --- XMP ---

std::string ReadXmp(std::string_view packet) {
  const Buf bytes = Str(packet);
  return Describe(XmpCaptureTime(bytes, kLimits));
}

TEST(CaptureTime, XmpDatesByRankAsAttributesOrElements) {
  const std::string original = "exif:DateTimeOriginal=\"2003-03-14T16:42:08.25+09:00\"";
  const std::string created = "photoshop:DateCreated=\"2004-04-04T04:04:04\"";
  const std::string create = "xmp:CreateDate='2005-05-05T05:05:05-05:00'";
  const auto description = [](const std::string& attributes, const std::string& elements = "") {
    return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Description rdf:about=''\n " +
           attributes + ">" + elements + "</rdf:Description></rdf:RDF></x:xmpmeta>";
  };
  struct Case {
    std::string packet;
    const char* expected;
  } cases[] = {
      {description(create + "\n " + created + " " + original), kShotSeen},
      {description(create + " " + created), "2004-04-04 04:04:04"},
      {description(create), "2005-05-05 05:05:05"},
      {description("",
                   "<xmp:CreateDate>2005-05-05T05:05:05</xmp:CreateDate>"
                   "<exif:DateTimeOriginal rdf:parseType='Literal'>\n  "
                   "2003-03-14T16:42:08\n</exif:DateTimeOriginal>"),
       kShotSeen},
      {description("", "<exif:DateTimeOriginal>2003-03-14T16:42:08Z</exif:DateTimeOriginal>"),
       "utc 126921337280000000"},
      // A date alone, or a time without seconds, does not count: the next source does.
      {description("photoshop:DateCreated='2004-04-04' " + create), "2005-05-05 05:05:05"},
      {description("exif:DateTimeOriginal='2003-03-14T16:42' " + create), "2005-05-05 05:05:05"},
      {description("exif:DateTimeOriginal='2099-01-01T00:00:00' " + created),
       "2004-04-04 04:04:04"},
      {description("", "<exif:DateTimeOriginal/>" + std::string("<xmp:CreateDate>") +
                           "2005-05-05T05:05:05</xmp:CreateDate>"),
       "2005-05-05 05:05:05"},
      // Only the names themselves: another property that ends the same, or a cut value, never.
      {description("myxmp:CreateDate='2005-05-05T05:05:05' xmp:CreateDates='2005-05-05T05:05:05'"),
       "none"},
      {"<x:xmpmeta><rdf:Description exif:DateTimeOriginal=\"2003-03-14T16:42:08", "none"},
      {"<exif:DateTimeOriginal>2003-03-14T16:42:08", "none"},
      {"", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadXmp(c.packet), c.expected) << c.packet;
    // A sidecar: the file is the packet.
    if (c.packet.starts_with("<?xpacket")) {
      EXPECT_EQ(Read(Str(c.packet)), c.expected) << c.packet;
    }
  }
}

// --- each format ---

Buf HeifFile(int ilocVersion, int method, int sizeBytes, const Buf& item, bool split,
             std::uint64_t moved = 0, int tiles = 1) {
  // The item in one extent or two, after the tiles' items; method 1 keeps it in idat, method 0
  // in mdat at the end.
  const Buf ftyp = Ftyp("heic");
  const auto infe = [](std::uint16_t id, std::string_view type) {
    return FullBox("infe", 2, Cat({Num(id, 2), Num(0, 2), Str(type), {0}}));
  };
  const auto exifId = static_cast<std::uint16_t>(tiles + 1);
  Buf entries = Num(exifId, 2);
  for (int id = 1; id <= tiles; ++id) {
    entries = Cat({entries, infe(static_cast<std::uint16_t>(id), "hvc1")});
  }
  const Buf iinf = FullBox("iinf", 0, Cat({entries, infe(exifId, "Exif")}));
  const Buf hdlr = FullBox("hdlr", 0, Cat({Num(0, 4), Str("pict"), Buf(13, 0)}));
  const int idBytes = ilocVersion < 2 ? 2 : 4;
  const std::size_t half = split ? item.size() / 2 : item.size();
  const auto iloc = [&](std::uint64_t base) {
    Buf p = {static_cast<std::uint8_t>(sizeBytes << 4 | sizeBytes),
             static_cast<std::uint8_t>(sizeBytes << 4)};
    Put(p, 2, idBytes);
    Put(p, 1, idBytes);  // the picture: one extent at 0 of length 0 (not followed)
    if (ilocVersion > 0) Put(p, 0, 2);
    Put(p, 0, 2), Put(p, 0, sizeBytes), Put(p, 1, 2), Put(p, 0, sizeBytes), Put(p, 4, sizeBytes);
    Put(p, exifId, idBytes);
    if (ilocVersion > 0) Put(p, static_cast<std::uint64_t>(method), 2);
    Put(p, 0, 2), Put(p, base, sizeBytes), Put(p, split ? 2 : 1, 2);
    Put(p, 0, sizeBytes), Put(p, half, sizeBytes);
    if (split) Put(p, half, sizeBytes), Put(p, item.size() - half, sizeBytes);
    return FullBox("iloc", static_cast<std::uint8_t>(ilocVersion), p);
  };
  if (method == 1) {
    return Cat({ftyp, FullBox("meta", 0, Cat({hdlr, iinf, iloc(moved), Box("idat", item)})),
                Box("mdat", Buf(100, 0))});
  }
  const std::size_t metaSize = iloc(0).size() + hdlr.size() + iinf.size() + 12;
  const std::uint64_t itemAt = ftyp.size() + metaSize + 8 + 100 + moved;
  return Cat({ftyp, FullBox("meta", 0, Cat({hdlr, iinf, iloc(itemAt)})),
              Box("mdat", Cat({Buf(100, 0), item}))});
}

Buf AppleExifItem(const Buf& tiff) {
  return Cat({Num(6, 4), Str(std::string("Exif\0\0", 6)), tiff});
}
Buf PlainExifItem(const Buf& tiff) { return Cat({Num(0, 4), tiff}); }

Buf QuickTimeMeta(bool full, std::string_view date) {
  const std::string key = "com.apple.quicktime.creationdate";
  const Buf keys = FullBox("keys", 0,
                           Cat({Num(2, 4), Num(8 + 9, 4), Str("mdtaother.key"),
                                Num(8 + key.size(), 4), Str("mdta"), Str(key)}));
  const Buf ilst = Box(
      "ilst",
      Cat({Box(std::string_view("\0\0\0\1", 4), Box("data", Cat({Num(1, 4), Num(0, 4), Str("x")}))),
           Box(std::string_view("\0\0\0\2", 4),
               Box("data", Cat({Num(1, 4), Num(0, 4), Str(date)})))}));
  const Buf hdlr = FullBox("hdlr", 0, Cat({Num(0, 4), Str("mdta"), Buf(13, 0)}));
  const Buf children = Cat({hdlr, keys, ilst});
  return full ? FullBox("meta", 0, children) : Box("meta", children);
}
Buf Mvhd(int version, std::uint64_t seconds, std::uint64_t length600 = 0) {
  return FullBox("mvhd", static_cast<std::uint8_t>(version),
                 Cat({Num(seconds, version == 1 ? 8 : 4), Num(seconds, version == 1 ? 8 : 4),
                      Num(600, 4), Num(length600, version == 1 ? 8 : 4), Buf(80, 0)}));
}
Buf Mp4(const Buf& moovChildren, bool mdatFirst) {
  const Buf moov = Box("moov", moovChildren), mdat = Box("mdat", Buf(2000, 0x77));
  return mdatFirst ? Cat({Ftyp("isom"), mdat, moov}) : Cat({Ftyp("isom"), moov, mdat});
}

constexpr std::uint64_t k2019Mvhd = 3645086400;             // 2019-07-04 12:00:00Z since 1904
constexpr const char* k2019Utc = "utc 132067152000000000";  // the same as a FILETIME

Buf Cr3(const Buf& cmt1, const Buf& cmt2, bool cmt2First = false) {
  const Buf canon = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                     0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
  Buf other = canon;
  other[0] = 0;
  const Buf uuid = Box("uuid", cmt2First ? Cat({canon, Box("CMT2", cmt2), Box("CMT1", cmt1)})
                                         : Cat({canon, Box("CNCV", Str("CanonCR3")),
                                                Box("CMT1", cmt1), Box("CMT2", cmt2)}));
  // Another uuid box with the same children is not Canon's and is passed over.
  const Buf decoy = Box("uuid", Cat({other, Box("CMT2", ExifTiff(true, "2001:01:01 01:01:01"))}));
  return Cat({Ftyp("crx "), Box("moov", Cat({decoy, uuid})), Box("mdat", Buf(64, 0))});
}

Buf Raf(const Buf& jpeg) {
  Buf header = Str("FUJIFILMCCD-RAW 0201FF383501");
  header.resize(84, 0);
  const std::uint64_t at = 148;
  Put(header, at, 4), Put(header, jpeg.size(), 4);
  header.resize(at, 0);
  return Cat({header, jpeg, Buf(500, 0)});
}

constexpr const char* kXmpPacket =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Description "
    "exif:DateTimeOriginal='2003-03-14T16:42:08+09:00'/></rdf:RDF></x:xmpmeta>";

// A JPEG XL in its container: signature, ftyp, the given boxes, then the codestream.
Buf MakeJxl(const Buf& boxes) {
  return Cat({Box("JXL ", Str("\r\n\x87\n")),
              Box("ftyp", Cat({Str("jxl "), Num(0, 4), Str("jxl ")})), boxes,
              Box("jxlc", Buf(200, 0x42))});
}

// A CRW heap: the records' data, then the table (the count, then a tag, length and offset for
// each, or a tag and 8 bytes of data for a tag stored in its record), then the table's offset.
struct CiffRecord {
  std::uint16_t tag;
  Buf data;
};
Buf CiffHeap(bool le, const std::vector<CiffRecord>& records) {
  Buf data, table;
  Put(table, records.size(), 2, le);
  for (const CiffRecord& r : records) {
    Put(table, r.tag, 2, le);
    if ((r.tag & 0xC000) == 0x4000) {
      Buf inRecord = r.data;
      inRecord.resize(8, 0);
      table = Cat({table, inRecord});
    } else {
      Put(table, r.data.size(), 4, le), Put(table, data.size(), 4, le);
      data = Cat({data, r.data});
    }
  }
  Buf out = Cat({data, table});
  Put(out, data.size(), 4, le);
  return out;
}
// The time-stamp record: seconds since 1970 of the camera's clock, its zone (+9 hours) and flags.
Buf CiffTime(bool le, std::uint32_t seconds) {
  Buf b;
  Put(b, seconds, 4, le), Put(b, 9 * 3600, 4, le), Put(b, 0x80000000u, 4, le);
  return b;
}
Buf MakeCrw(bool le, const Buf& root) {
  Buf header = Str(le ? "II" : "MM");
  Put(header, 26, 4, le);
  header = Cat({header, Str("HEAPCCDR"), Num(0x00010002, 4, le), Buf(8, 0)});
  return Cat({header, root});
}
// As cameras write it: the raw data first, then the image properties holding the Exif heap that
// holds the time stamp.
Buf CameraCrw(bool le, const Buf& timeRecordData, std::uint16_t tag = 0x180e,
              std::size_t rawBytes = 64) {
  const Buf exif = CiffHeap(le, {{0x102a, Buf(8, 0)}, {tag, timeRecordData}});
  const Buf props = CiffHeap(le, {{0x1810, Buf(28, 0)}, {0x300b, exif}});
  return MakeCrw(le, CiffHeap(le, {{0x2005, Buf(rawBytes, 0x11)}, {0x300a, props}}));
}
constexpr std::uint32_t kShotSeconds = 1047660128;  // kShot counted as UTC since 1970

// AVI: RIFF chunks, padded to even lengths.
Buf RiffChunk(std::string_view id, const Buf& data) {
  return Cat({Str(id), Num(data.size(), 4, true), data, Buf(data.size() & 1, 0)});
}
Buf RiffList(std::string_view type, const Buf& children) {
  return RiffChunk("LIST", Cat({Str(type), children}));
}
Buf Text(std::string_view s) { return Cat({Str(s), {0}}); }
// The header list with its main header and what is given, the chunks before the movie data, then
// the movie data and what follows it.
Buf MakeAvi(const Buf& inHeader, const Buf& before = {}, const Buf& after = {}) {
  const Buf chunks = Cat({RiffList("hdrl", Cat({RiffChunk("avih", Buf(56, 0)), inHeader})), before,
                          RiffList("movi", RiffChunk("00dc", Buf(101, 0x22))), after,
                          RiffChunk("idx1", Buf(16, 0))});
  return Cat({Str("RIFF"), Num(chunks.size() + 4, 4, true), Str("AVI "), chunks});
}

// AVCHD: an H.264 stream whose SEI carries the MDPM block, in PES packets cut into transport
// packets of 188 bytes, or 192 with a time code before each.
Buf Escaped(const Buf& raw) {  // 00 00 0x (x <= 3) becomes 00 00 03 0x
  Buf out;
  int zeros = 0;
  for (const std::uint8_t b : raw) {
    if (zeros >= 2 && b <= 3) out.push_back(3), zeros = 0;
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}
Buf Mdpm(const std::vector<std::array<std::uint8_t, 5>>& records) {
  Buf b = {0x17, 0xee, 0x8c, 0x60, 0xf8, 0x4d, 0x11, 0xd9,
           0x8c, 0xd6, 0x08, 0x00, 0x20, 0x0c, 0x9a, 0x66};
  b = Cat({b, Str("MDPM"), {static_cast<std::uint8_t>(records.size())}});
  for (const auto& r : records) b.insert(b.end(), r.begin(), r.end());
  return b;
}
// 2008-12-31 23:16:24 in the zone +09:00 (the zone byte's bits 1-4 the hours).
const std::vector<std::array<std::uint8_t, 5>> kRecorded = {{0x13, 0xff, 0xff, 0xff, 0xff},
                                                            {0x18, 0x12, 0x20, 0x08, 0x12},
                                                            {0x19, 0x31, 0x23, 0x16, 0x24},
                                                            {0x70, 0x00, 0x00, 0x00, 0x00}};
// An access unit: delimiter, a parameter set long enough that the SEI straddles two packets, the
// SEI of user data, then a slice.
Buf AccessUnit(const Buf& userData) {
  const Buf sei = Cat({{0x05, static_cast<std::uint8_t>(userData.size())}, userData, {0x80}});
  return Cat({{0, 0, 0, 1, 0x09, 0xf0},
              {0, 0, 0, 1, 0x67},
              Buf(160, 0x64),
              {0, 0, 0, 1, 0x06},
              Escaped(sei),
              {0, 0, 0, 1, 0x65},
              Buf(400, 0x88)});
}
Buf TsPackets(std::uint16_t pid, std::uint8_t streamId, const Buf& es, bool timeCodes) {
  const Buf pes = Cat({{0, 0, 1, streamId, 0, 0, 0x80, 0x80, 5}, Buf(5, 0x21), es});
  Buf out;
  for (std::size_t at = 0, n = 0; at < pes.size(); at += n) {
    n = std::min<std::size_t>(184, pes.size() - at);
    if (timeCodes) out = Cat({out, Num(0x12345678, 4)});
    const std::uint8_t start = at == 0 ? 0x40 : 0;
    out = Cat(
        {out, {0x47, static_cast<std::uint8_t>(start | pid >> 8), static_cast<std::uint8_t>(pid)}});
    if (n == 184) {
      out.push_back(0x10);
    } else {  // the last: an adaptation field of stuffing fills the packet
      out = Cat({out, {0x30, static_cast<std::uint8_t>(183 - n)}});
      if (n < 183) out = Cat({out, {0x00}, Buf(182 - n, 0xff)});
    }
    out.insert(out.end(), pes.begin() + static_cast<std::ptrdiff_t>(at),
               pes.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  return out;
}
// The program table's packet, an audio PES packet (whose bytes hold an MDPM block that is not the
// video's), then the video.
Buf MakeTs(bool timeCodes, const Buf& userData, const Buf& audioData = {}) {
  Buf pat = Cat({{0x47, 0x40, 0x00, 0x10, 0x00}, Buf(183, 0xff)});
  if (timeCodes) pat = Cat({Num(0x12345678, 4), pat});
  return Cat({pat, TsPackets(0x1100, 0xc0, Cat({Buf(20, 0xaa), audioData}), timeCodes),
              TsPackets(0x1011, 0xe0, AccessUnit(userData), timeCodes),
              TsPackets(0x1011, 0xe0, AccessUnit({}), timeCodes)});
}

TEST(CaptureTime, CrwAviAndAvchdWhereTheyKeepTheDate) {
  const Buf konica = MakeAvi(RiffChunk("IDIT", Text("2002-12-16  15:35:01")));
  struct Case {
    const char* name;
    Buf file;
    const char* expected;
  } cases[] = {
      {"crw, II", CameraCrw(true, CiffTime(true, kShotSeconds)), kShotSeen},
      {"crw, MM", CameraCrw(false, CiffTime(false, kShotSeconds)), kShotSeen},
      {"crw, the record's data in the record", CameraCrw(true, Num(kShotSeconds, 4, true), 0x580e),
       kShotSeen},
      {"crw, the stamp in the root heap",
       MakeCrw(false, CiffHeap(false, {{0x2005, Buf(10, 0)}, {0x180e, CiffTime(false, 1068485966)}})),
       "2003-11-10 17:39:26"},
      {"crw, 0 is unset", CameraCrw(true, CiffTime(true, 0)), "none"},
      {"crw, later than the limit", CameraCrw(true, CiffTime(true, 1704067201)), "none"},
      {"crw, a stamp of 3 bytes", CameraCrw(true, Buf(3, 0x40)), "none"},
      {"crw, four heaps deep is past the bound",
       MakeCrw(true, CiffHeap(true, {{0x300a, CiffHeap(true, {{0x300b, CiffHeap(true, {{0x300b,
                     CiffHeap(true, {{0x300b, CiffHeap(true, {{0x180e, CiffTime(true, kShotSeconds)}})}})}})}})}})),
       "none"},
      {"avi IDIT, the C library's form", MakeAvi(RiffChunk("IDIT", Text("THU OCT 26 16:46:04 2006\n"))),
       "2006-10-26 16:46:04"},
      {"avi IDIT, a day of one digit, names in any case",
       MakeAvi(RiffChunk("IDIT", Text("Mon mar  3 09:05:07 2003"))), "2003-03-03 09:05:07"},
      {"avi IDIT, the Exif form", MakeAvi(RiffChunk("IDIT", Text("2005:08:03 18:59:18"))),
       "2005-08-03 18:59:18"},
      {"avi IDIT, the year first with blanks", konica, "2002-12-16 15:35:01"},
      {"avi IDIT without seconds", MakeAvi(RiffChunk("IDIT", Text("2005/11/28/ 09:19"))), "none"},
      {"avi IDIT, no month of that name",
       MakeAvi(RiffChunk("IDIT", Text("THU OCX 26 16:46:04 2006"))), "none"},
      {"avi IDIT, a day out of range", MakeAvi(RiffChunk("IDIT", Text("FRI FEB 29 16:46:04 2002"))),
       "none"},
      {"avi ICRD in UTC", MakeAvi({}, RiffList("INFO", RiffChunk("ICRD", Text("2019-07-04T12:00:00Z")))),
       k2019Utc},
      {"avi ICRD, wall clock", MakeAvi({}, RiffList("INFO", RiffChunk("ICRD", Text("2019-07-04 12:00:00")))),
       "2019-07-04 12:00:00"},
      {"avi ICRD, a date alone", MakeAvi({}, RiffList("INFO", RiffChunk("ICRD", Text("2006-10-26")))),
       "none"},
      {"avi IDIT before ICRD, whatever their order",
       [] {
         const Buf info = RiffList("INFO", RiffChunk("ICRD", Text("2019-07-04 12:00:00")));
         const Buf chunks = Cat({info, RiffList("hdrl", RiffChunk("IDIT", Text(kShotText)))});
         return Cat({Str("RIFF"), Num(chunks.size() + 4, 4, true), Str("AVI "), chunks});
       }(),
       kShotSeen},
      {"avi, nothing after the movie data is read",
       MakeAvi({}, {}, RiffList("INFO", RiffChunk("ICRD", Text(kShotText)))), "none"},
      {"avi, no date", MakeAvi({}), "none"},
      {"avchd, 188-byte packets", MakeTs(false, Mdpm(kRecorded)), "2008-12-31 23:16:24"},
      {"avchd, 192-byte packets", MakeTs(true, Mdpm(kRecorded)), "2008-12-31 23:16:24"},
      {"avchd, a time whose zeros take an emulation-prevention byte",
       MakeTs(true, Mdpm({{0x18, 0x12, 0x20, 0x08, 0x12}, {0x19, 0x31, 0x00, 0x00, 0x01}})),
       "2008-12-31 00:00:01"},
      {"avchd, the date without its time",
       MakeTs(false, Mdpm({{0x18, 0x12, 0x20, 0x08, 0x12}, {0x1a, 0x31, 0x23, 0x16, 0x24}})),
       "none"},
      {"avchd, records out of order",
       MakeTs(false, Mdpm({{0x19, 0x31, 0x23, 0x16, 0x24}, {0x18, 0x12, 0x20, 0x08, 0x12},
                           {0x19, 0x31, 0x23, 0x16, 0x24}})),
       "none"},
      {"avchd, a field that is not BCD",
       MakeTs(false, Mdpm({{0x18, 0x12, 0x20, 0x08, 0x1a}, {0x19, 0x31, 0x23, 0x16, 0x24}})),
       "none"},
      {"avchd, an MDPM block outside the video is not read", MakeTs(false, {}, Mdpm(kRecorded)),
       "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.file), c.expected) << c.name;
}

TEST(CaptureTime, ACrwAndAnAvchdAreReadWithinTheirBounds) {
  // A CRW of 20 MB of raw data: its start, then its last 64 KiB.
  const Buf crw = CameraCrw(true, CiffTime(true, kShotSeconds), 0x180e, 20'000'000);
  FakeFile raw(crw);
  EXPECT_EQ(Describe(ReadCaptureTime(raw, raw.size, kLimits)), kShotSeen);
  EXPECT_EQ(raw.reads, 2);

  // The MDPM block just inside the first MiB is found in two reads; one past it is not read.
  const Buf stream = MakeTs(false, Mdpm(kRecorded));
  for (const auto& [at, expected] :
       {std::pair<std::uint64_t, const char*>{188 * 5500, "2008-12-31 23:16:24"},
        {188 * 5600, "none"}}) {
    // Packets of filler (a PID of its own) up to at, then the stream.
    Buf file;
    file.reserve(at + stream.size());
    for (std::uint64_t n = 0; n < at / 188; ++n) {
      file.insert(file.end(), {0x47, 0x1f, 0xfe, 0x10});
      file.insert(file.end(), 184, 0xff);
    }
    file.insert(file.end(), stream.begin(), stream.end());
    FakeFile ts(file);
    EXPECT_EQ(Describe(ReadCaptureTime(ts, ts.size, kLimits)), expected) << at;
    EXPECT_LE(ts.reads, 2);
    EXPECT_LE(ts.readEnd, 1024u * 1024);
  }
}

TEST(CaptureTime, EachFormatWhereItKeepsTheDate) {
  const std::string later = "2019:07:04 12:00:00";
  const Buf bigImage(70 * 1024, 0);
  struct Case {
    const char* name;
    Buf file;
    const char* expected;
  } cases[] = {
      {"tiff", MakeTiff(true, {}, {{0x9003, kShotText}}), kShotSeen},
      {"rw2", MakeTiff(true, {}, {{0x9003, kShotText}}, std::string_view("U\0", 2)), kShotSeen},
      {"orf IIRO", MakeTiff(true, {}, {{0x9003, kShotText}}, "RO"), kShotSeen},
      {"orf IIRS", MakeTiff(true, {}, {{0x9003, kShotText}}, "RS"), kShotSeen},
      {"orf MMOR", MakeTiff(false, {}, {{0x9003, kShotText}}, "OR"), kShotSeen},
      {"raf", Raf(MakeJpeg(ExifTiff(false, kShotText))), kShotSeen},
      {"jpeg cut after its headers",
       [] {
         Buf j = MakeJpeg(ExifTiff(true, kShotText));
         j.resize(j.size() - 200);
         return j;
       }(),
       kShotSeen},
      {"jpeg, fill bytes before a marker",
       Cat({{0xFF, 0xD8, 0xFF, 0xFF},
            Segment(0xE1, Cat({Str(std::string("Exif\0\0", 6)), ExifTiff(true, kShotText)}))}),
       kShotSeen},
      {"jpeg, XMP in the first APP1",
       Cat({{0xFF, 0xD8},
            Segment(0xE1, Str("http://ns.adobe.com/xap/1.0/")),
            Segment(0xE1, Cat({Str(std::string("Exif\0\0", 6)), ExifTiff(false, kShotText)}))}),
       kShotSeen},
      {"jpeg, Exif after the scan's start",
       Cat({{0xFF, 0xD8},
            Segment(0xDA, Buf(10, 0)),
            Segment(0xE1, Cat({Str(std::string("Exif\0\0", 6)), ExifTiff(true, kShotText)}))}),
       "none"},
      {"heic v0", HeifFile(0, 0, 4, AppleExifItem(ExifTiff(false, kShotText)), false), kShotSeen},
      {"heic v1 idat", HeifFile(1, 1, 4, PlainExifItem(ExifTiff(true, kShotText)), false),
       kShotSeen},
      {"heic v1 in the file", HeifFile(1, 0, 8, PlainExifItem(ExifTiff(true, kShotText)), true),
       kShotSeen},
      {"heic v2 idat, two extents",
       HeifFile(2, 1, 4, AppleExifItem(ExifTiff(false, kShotText)), true), kShotSeen},
      {"heic v2, 8-byte fields", HeifFile(2, 0, 8, AppleExifItem(ExifTiff(true, kShotText)), false),
       kShotSeen},
      {"heic of 400 tiles, its Exif item last",
       HeifFile(2, 1, 4, AppleExifItem(ExifTiff(false, kShotText)), false, 0, 400), kShotSeen},
      {"heic, method 2", HeifFile(1, 2, 4, PlainExifItem(ExifTiff(true, kShotText)), false),
       "none"},
      {"png eXIf before IDAT", MakePng(Chunk("eXIf", ExifTiff(false, kShotText)), 100, {}),
       kShotSeen},
      {"png eXIf after a large IDAT",
       MakePng({}, 100 * 1024, Chunk("eXIf", ExifTiff(true, kShotText))), kShotSeen},
      {"png eXIf after a small IDAT", MakePng({}, 10, Chunk("eXIf", ExifTiff(true, kShotText))),
       kShotSeen},
      {"png Creation Time, Exif form", MakePng(PngText("Creation Time", kShotText), 100, {}),
       kShotSeen},
      {"png Creation Time, ISO form, after the image",
       MakePng({}, 100 * 1024, PngText("Creation Time", "2003-03-14T16:42:08+01:00")), kShotSeen},
      {"png iTXt Creation Time",
       MakePng(Chunk("iTXt",
                     Cat({Str("Creation Time"), {0, 0, 0}, Str("ja"), {0}, {0}, Str(kShotText)})),
               100, {}),
       kShotSeen},
      {"png compressed iTXt",
       MakePng(Chunk("iTXt", Cat({Str("Creation Time"), {0, 1, 0}, {0}, {0}, Str(kShotText)})), 100,
               {}),
       "none"},
      {"png eXIf wins over the text",
       MakePng(PngText("Creation Time", later), 100, Chunk("eXIf", ExifTiff(true, kShotText))),
       kShotSeen},
      {"png Creation Time, RFC 1123, its zone not applied",
       MakePng(PngText("Creation Time", "Fri, 14 Mar 2003 16:42:08 +0100"), 100, {}), kShotSeen},
      {"png Creation Time, RFC 1123 in GMT, no day's name",
       MakePng(PngText("Creation Time", "14 Mar 2003 16:42:08 GMT"), 100, {}),
       "utc 126921337280000000"},
      {"png, free text does not count",
       MakePng(PngText("Creation Time", "Fri, 14 Mar 2003 16:42:08 CET"), 100, {}), "none"},
      {"png, RFC 1123 out of range", MakePng(PngText("Creation Time", "31 Feb 2003 16:42:08"), 100, {}),
       "none"},
      {"png, tIME and a converter's dates never",
       MakePng(Cat({Chunk("tIME", {0x07, 0xD3, 3, 14, 16, 42, 8}),
                    PngText("date:create", "2003-03-14T16:42:08+00:00"),
                    PngText("date:modify", "2003-03-14T16:42:08+00:00")}),
               100 * 1024, PngText("date:create", "2003-03-14T16:42:08+00:00")),
       "none"},
      {"webp", MakeWebp(ExifTiff(true, kShotText)), kShotSeen},
      {"webp, Exif header before the TIFF",
       MakeWebp(Cat({Str(std::string("Exif\0\0", 6)), ExifTiff(false, kShotText)})), kShotSeen},
      {"mp4 creation date, zone not applied",
       Mp4(Cat({Mvhd(0, k2019Mvhd), QuickTimeMeta(false, "2003-03-14T16:42:08+0900")}), false),
       kShotSeen},
      {"mp4 creation date in a full meta box after mdat",
       Mp4(Cat({QuickTimeMeta(true, "2003-03-14T16:42:08-0500"), Mvhd(0, k2019Mvhd)}), true),
       kShotSeen},
      {"mp4 creation date in udta",
       Mp4(Cat({Mvhd(0, k2019Mvhd), Box("udta", QuickTimeMeta(true, "2003-03-14T16:42:08+01:00"))}),
           false),
       kShotSeen},
      {"mp4 creation date in UTC", Mp4(QuickTimeMeta(false, "2019-07-04T12:00:00Z"), false),
       k2019Utc},
      {"mp4 creation date that does not count, then mvhd",
       Mp4(Cat({Mvhd(0, k2019Mvhd), QuickTimeMeta(false, "0000-00-00T00:00:00Z")}), false),
       k2019Utc},
      {"mvhd version 0", Mp4(Mvhd(0, k2019Mvhd), true), k2019Utc},
      {"mvhd version 1", Mp4(Mvhd(1, k2019Mvhd), false), k2019Utc},
      {"mvhd 0 is unset", Mp4(Mvhd(0, 0), false), "none"},
      {"mvhd later than the limit", Mp4(Mvhd(1, 3786912001), false), "none"},
      {"mvhd at the limit", Mp4(Mvhd(1, 3786912000), false), "utc 133485408000000000"},
      {"mov without ftyp",
       Cat({Box("wide", {}), Box("mdat", Buf(100, 1)), Box("moov", Mvhd(0, k2019Mvhd))}), k2019Utc},
      {"cr3 CMT2", Cr3(MakeTiff(true, {{0x9003, later}}), MakeTiff(true, {{0x9003, kShotText}})),
       kShotSeen},
      {"cr3 CMT1 when CMT2 has none",
       Cr3(MakeTiff(false, {{0x0132, later}, {0x9004, kShotText}}), MakeTiff(false, {})),
       kShotSeen},
      {"cr3 CMT1's original before CMT2's digitized, CMT2 first",
       Cr3(MakeTiff(true, {{0x9003, kShotText}}), MakeTiff(true, {{0x9004, later}}), true),
       kShotSeen},
      {"cr3 never CMT1's 0x0132", Cr3(MakeTiff(true, {{0x0132, later}}), MakeTiff(true, {})),
       "none"},
      {"jpeg XMP alone", Cat({{0xFF, 0xD8}, Segment(0xE1, Cat({Str(std::string("http://ns.adobe.com/xap/1.0/\0", 29)), Str(kXmpPacket)}))}),
       kShotSeen},
      {"jpeg Exif without a date, then XMP",
       Cat({{0xFF, 0xD8}, Segment(0xE1, Cat({Str(std::string("Exif\0\0", 6)), MakeTiff(true, {})})),
            Segment(0xE1, Cat({Str(std::string("http://ns.adobe.com/xap/1.0/\0", 29)), Str(kXmpPacket)}))}),
       kShotSeen},
      {"jpeg Exif before XMP",
       Cat({{0xFF, 0xD8}, Segment(0xE1, Cat({Str(std::string("http://ns.adobe.com/xap/1.0/\0", 29)), Str(kXmpPacket)})),
            Segment(0xE1, Cat({Str(std::string("Exif\0\0", 6)), ExifTiff(false, later)}))}),
       "2019-07-04 12:00:00"},
      {"png iTXt XMP", MakePng(Chunk("iTXt", Cat({Str("XML:com.adobe.xmp"), {0, 0, 0, 0, 0}, Str(kXmpPacket)})), 100, {}),
       kShotSeen},
      {"png XMP ranks above a Creation Time",
       MakePng(Cat({PngText("Creation Time", later), Chunk("iTXt", Cat({Str("XML:com.adobe.xmp"), {0, 0, 0, 0, 0}, Str(kXmpPacket)}))}), 100, {}),
       kShotSeen},
      {"webp XMP chunk after an Exif without a date",
       [] {
         const Buf tiff = MakeTiff(false, {});
         const Buf xmp = Str(kXmpPacket);
         const Buf chunks = Cat({Str("VP8X"), Num(10, 4, true), Buf(10, 0), Str("EXIF"), Num(tiff.size(), 4, true), tiff,
                                 Str("XMP "), Num(xmp.size(), 4, true), xmp});
         return Cat({Str("RIFF"), Num(chunks.size() + 4, 4, true), Str("WEBP"), chunks});
       }(),
       kShotSeen},
      {"tiff XMP tag 700, II", MakeTiff(true, {{700, kXmpPacket}}), kShotSeen},
      {"tiff XMP tag 700, MM", MakeTiff(false, {{700, kXmpPacket}}), kShotSeen},
      {"tiff Exif before its XMP", MakeTiff(false, {{700, kXmpPacket}}, {{0x9004, later}}),
       "2019-07-04 12:00:00"},
      {"jxl Exif box", MakeJxl(Box("Exif", Cat({Num(0, 4), ExifTiff(true, kShotText)}))), kShotSeen},
      {"jxl Exif box after a header", MakeJxl(Box("Exif", Cat({Num(6, 4), Str(std::string("Exif\0\0", 6)), ExifTiff(false, kShotText)}))),
       kShotSeen},
      {"jxl xml box", MakeJxl(Box("xml ", Str(kXmpPacket))), kShotSeen},
      {"jxl Brotli-compressed Exif is not read", MakeJxl(Box("brob", Cat({Str("Exif"), Buf(40, 0x5A)}))), "none"},
      {"unknown format", Str("just some text, long enough to be sniffed"), "none"},
      {"empty", {}, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.file), c.expected) << c.name;
}

// --- a camera's video in local time ---

TEST(CaptureTime, AVideoHeaderIsTheCamerasWallClockWhenTheFileTimeSaysSo) {
  // Five minutes recorded, the header's digits 2019-07-04 12:00:00; the PC 9 hours ahead of UTC
  // reads them as 03:00:00Z.
  constexpr std::uint64_t kMinute = 600'000'000, kHour = 60 * kMinute;
  constexpr std::uint64_t kHeader = 132067152000000000;  // 12:00:00Z
  const std::uint64_t asTokyo = kHeader - 9 * kHour, length = 5 * kMinute;
  const Buf video = Mp4(Mvhd(0, k2019Mvhd, 5 * 60 * 600), false);
  const Buf keys = Mp4(
      Cat({Mvhd(0, k2019Mvhd, 5 * 60 * 600), QuickTimeMeta(false, "2019-07-04T03:00:00Z")}), false);
  struct Case {
    const char* name;
    const Buf& file;
    std::uint64_t modified;
    std::int64_t offset;
    const char* expected;
  } cases[] = {
      {"recorded in local time, copied at its end", video, asTokyo + length, 9 * kHour,
       "2019-07-04 12:00:00"},
      {"the window's start: the length and 10 minutes before", video,
       asTokyo + length + 10 * kMinute, 9 * kHour, "2019-07-04 12:00:00"},
      {"a second before it", video, asTokyo + length + 10 * kMinute + 10'000'000, 9 * kHour,
       k2019Utc},
      {"the window's end: a minute after", video, asTokyo - kMinute, 9 * kHour,
       "2019-07-04 12:00:00"},
      {"a second after it", video, asTokyo - kMinute - 10'000'000, 9 * kHour, k2019Utc},
      {"a camera that wrote UTC", video, kHeader + length, 9 * kHour, k2019Utc},
      {"the PC in UTC: both readings agree, UTC kept", video, kHeader + length, 0, k2019Utc},
      {"west of UTC", video, kHeader + 5 * kHour + length, -5 * static_cast<std::int64_t>(kHour),
       "2019-07-04 12:00:00"},
      {"no modification time", video, 0, 9 * kHour, k2019Utc},
      {"a date that carries its zone is never moved", keys, asTokyo + length, 9 * kHour,
       "utc 132066828000000000"},
  };
  for (const Case& c : cases) {
    FakeFile file(c.file);
    const CaptureTime read = ReadCaptureTime(file, file.size, kLimits);
    EXPECT_EQ(Describe(CameraClockOf(read, c.modified, c.offset, kLimits)), c.expected) << c.name;
  }
  // A header of 0 is no date, whatever the file's time.
  FakeFile unset(Mp4(Mvhd(0, 0, 600), false));
  const CaptureTime none = ReadCaptureTime(unset, unset.size, kLimits);
  EXPECT_EQ(Describe(CameraClockOf(none, 3 * kMinute, 9 * kHour, kLimits)), "none");
  // The wall clock found is held to the limit as any other.
  const CaptureLimits early{{2019, 7, 4, 11, 0, 0}, kLimits.latestUtcFileTime};
  FakeFile late(video);
  EXPECT_EQ(Describe(CameraClockOf(ReadCaptureTime(late, late.size, early), asTokyo + length,
                                   9 * kHour, early)),
            k2019Utc);
}

TEST(CaptureTime, AFragmentedVideoIsReadNoFurtherThanItsMoov) {
  // moov first, then fragments over 4 GiB: the walk ends at moov, in the first read.
  const Buf head = Cat({Ftyp("isom"), Box("moov", Mvhd(0, k2019Mvhd)),
                        Cat({Num(1, 4), Str("mdat"), Num(4ull << 30, 8)})});
  FakeFile file({{0, head}, {head.size() - 16 + (4ull << 30), Box("moof", Buf(100, 0))}},
                (5ull << 30));
  EXPECT_EQ(Describe(ReadCaptureTime(file, file.size, kLimits)), k2019Utc);
  EXPECT_EQ(file.reads, 1);
}

// --- malformed files and bounds ---

// Every prefix of a good file is read without a read past its end, and gives the date or none.
TEST(CaptureTime, CutFilesGiveTheDateOrNone) {
  const Buf files[] = {
      MakeJpeg(ExifTiff(false, kShotText)),
      MakeTiff(true, {{0x9003, kShotText}}, {{0x9004, kShotText}}),
      HeifFile(2, 0, 4, AppleExifItem(ExifTiff(true, kShotText)), true),
      HeifFile(1, 1, 8, PlainExifItem(ExifTiff(true, kShotText)), false),
      MakePng(PngText("Creation Time", kShotText), 10, Chunk("eXIf", ExifTiff(true, kShotText))),
      MakeWebp(ExifTiff(true, kShotText)),
      Mp4(Cat({Mvhd(1, 3160943999), QuickTimeMeta(true, kShotText)}), true),
      Cr3(MakeTiff(true, {}), MakeTiff(true, {{0x9003, kShotText}})),
      Raf(MakeJpeg(ExifTiff(false, kShotText))),
      MakeJxl(Box("Exif", Cat({Num(0, 4), ExifTiff(true, kShotText)}))),
      MakeTiff(false, {{700, kXmpPacket}}),
      MakePng(Chunk("iTXt", Cat({Str("XML:com.adobe.xmp"), {0, 0, 0, 0, 0}, Str(kXmpPacket)})), 10,
              {}),
      CameraCrw(true, CiffTime(true, kShotSeconds)),
      CameraCrw(false, CiffTime(false, kShotSeconds)),
      MakeAvi(RiffChunk("IDIT", Text("THU OCT 26 16:46:04 2006\n")),
              RiffList("INFO", RiffChunk("ICRD", Text(kShotText)))),
      MakeTs(false, Mdpm(kRecorded)),
      MakeTs(true, Mdpm(kRecorded)),
  };
  for (const Buf& whole : files) {
    const std::string full = Read(whole);
    EXPECT_NE(full, "none");
    for (std::size_t n = 0; n < whole.size(); ++n) {
      const std::string got =
          Read(Buf(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
      if (got != "none" && got != full && got != "utc 127225727990000000") {
        ADD_FAILURE() << "cut at " << n << " of " << whole.size() << ": " << got;
        break;
      }
    }
  }
}

void PatchBe32(Buf& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

TEST(CaptureTime, OffsetsAndLengthsPastTheirBoundsAreNotFollowed) {
  const Buf tiff = ExifTiff(false, kShotText);            // big-endian: the Exif IFD pointer at 18
  const std::size_t valueField = 8 + 2 + 12 + 4 + 2 + 8;  // the date's offset in the Exif IFD
  struct Case {
    const char* name;
    Buf file;
  } cases[] = {
      {"Exif IFD past the end",
       [&] {
         Buf t = tiff;
         PatchBe32(t, 18, 0xFFFFFFF0);
         return t;
       }()},
      {"date past the end",
       [&] {
         Buf t = tiff;
         PatchBe32(t, valueField, 0xFFFFFFF0);
         return t;
       }()},
      {"date past the APP1 segment, inside the file",
       [&] {
         // The date text lies just after the segment, in the quantization table's payload.
         Buf t = tiff;
         PatchBe32(t, valueField, static_cast<std::uint32_t>(t.size() + 4));
         Buf j = MakeJpeg(t);
         const std::size_t tiffAt = 2 + 18 + 4 + 6;
         std::memcpy(j.data() + tiffAt + t.size() + 4, kShotText, 20);
         return j;
       }()},
      {"IFD count beyond the data",
       [&] {
         Buf t = tiff;
         t[8] = 0xFF;
         return t;
       }()},
      {"APP1 longer than the file",
       [&] {
         Buf j = MakeJpeg(tiff);
         j[2 + 18 + 2] = 0xFF;
         j[2 + 18 + 3] = 0xFF;
         return j;
       }()},
      {"RAF offset past the end",
       [&] {
         Buf r = Raf(MakeJpeg(tiff));
         PatchBe32(r, 84, 0x7FFFFFFF);
         return r;
       }()},
      {"RAF length past the end",
       [&] {
         Buf r = Raf(MakeJpeg(tiff));
         PatchBe32(r, 88, 0x7FFFFFFF);
         return r;
       }()},
      {"HEIF extent past the end", HeifFile(1, 0, 4, PlainExifItem(tiff), false, 0x7FFFFF00)},
      {"HEIF extent past idat", HeifFile(1, 1, 4, PlainExifItem(tiff), false, 0x100)},
      {"box larger than its parent",
       [&] {
         Buf m = Mp4(Mvhd(0, k2019Mvhd), false);
         PatchBe32(m, Ftyp("isom").size() + 8, 0x00FFFFFF);  // mvhd inside moov
         return m;
       }()},
      {"mvhd cut short", Mp4(FullBox("mvhd", 1, Num(k2019Mvhd, 4)), false)},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.file), "none") << c.name;
}

TEST(CaptureTime, LoopsOfIfdOffsetsEnd) {
  for (const bool le : {true, false}) {
    Buf self = MakeTiff(le, {{0x9004, kShotText}}, {{0x9005, "x"}});
    // The Exif IFD pointer points at IFD0 itself.
    self[18] = le ? 8 : 0, self[19] = 0, self[20] = 0, self[21] = le ? 0 : 8;
    EXPECT_EQ(Read(self), kShotSeen);
  }
}

// A PNG whose image data spans many chunks, with its eXIf just before IEND.
Buf PngWithExifAtItsEnd() {
  Buf png = Cat({Str("\x89PNG\r\n\x1A\n"), Chunk("IHDR", Buf(13, 0))});
  for (int i = 0; i < 10; ++i) png = Cat({png, Chunk("IDAT", Buf(32 * 1024, 0x33))});
  return Cat({png, Chunk("eXIf", ExifTiff(true, kShotText)), Chunk("IEND", {})});
}

TEST(CaptureTime, AFailedReadGivesItsReason) {
  for (const int failRead : {1, 2}) {
    FakeFile file(PngWithExifAtItsEnd());
    file.failRead = failRead;
    EXPECT_EQ(Describe(ReadCaptureTime(file, file.size, kLimits)), "error 23") << failRead;
  }
}

TEST(CaptureTime, AJpegTakesOneReadOfItsFirst64KiB) {
  Buf jpeg = MakeJpeg(ExifTiff(true, kShotText));
  jpeg.resize(3 * 1024 * 1024, 0);
  FakeFile file(jpeg);
  EXPECT_EQ(Describe(ReadCaptureTime(file, file.size, kLimits)), kShotSeen);
  EXPECT_EQ(file.reads, 1);
  EXPECT_EQ(file.bytesRead, 64u * 1024);
}

TEST(CaptureTime, AVideoOfManyGigabytesIsReadByItsBoxHeaders) {
  const std::uint64_t gib = 1ull << 30;
  // ftyp, a 64-bit mdat of 5 GiB, a free box of size 0 at the end would hide moov: moov first.
  const Buf ftyp = Ftyp("isom");
  const std::uint64_t mdatSize = 5 * gib;
  const Buf mdatHeader = Cat({Num(1, 4), Str("mdat"), Num(mdatSize, 8)});
  const Buf moov = Box("moov", Cat({Mvhd(0, k2019Mvhd), Box("trak", Buf(300 * 1024, 0)),
                                    QuickTimeMeta(false, "2019-07-04T12:00:00Z")}));
  const std::uint64_t moovAt = ftyp.size() + mdatSize;
  FakeFile file({{0, Cat({ftyp, mdatHeader})}, {moovAt, moov}}, moovAt + moov.size());
  EXPECT_EQ(Describe(ReadCaptureTime(file, file.size, kLimits)), k2019Utc);
  EXPECT_LE(file.reads, 4);
  EXPECT_LE(file.bytesRead, 4 * 64u * 1024);  // neither the media data nor the whole moov

  // A last box of size 0 runs to the end of the file.
  const Buf open = Cat({Num(0, 4), Str("moov"), Mvhd(0, k2019Mvhd)});
  FakeFile tail({{0, Cat({ftyp, mdatHeader})}, {moovAt, open}}, moovAt + open.size());
  EXPECT_EQ(Describe(ReadCaptureTime(tail, tail.size, kLimits)), k2019Utc);
}

TEST(CaptureTime, APngIsReadOnceAtItsStartAndOnceAtItsEnd) {
  const Buf before = MakePng(Chunk("eXIf", ExifTiff(true, kShotText)), 300 * 1024, {});
  FakeFile first(before);
  EXPECT_EQ(Describe(ReadCaptureTime(first, first.size, kLimits)), kShotSeen);
  EXPECT_EQ(first.reads, 1);

  FakeFile last(PngWithExifAtItsEnd());
  EXPECT_EQ(Describe(ReadCaptureTime(last, last.size, kLimits)), kShotSeen);
  EXPECT_EQ(last.reads, 2);
  EXPECT_EQ(last.bytesRead, 128u * 1024);
}

}  // namespace
}  // namespace stamp
