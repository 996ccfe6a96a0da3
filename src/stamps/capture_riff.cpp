// AVI (RIFF): the camera's IDIT chunk in the header list (hdrl), else the INFO list's ICRD, both
// text in the forms cameras and muxers write.
//
// Read bound: the top-level chunks are walked by their headers, 256 at most, inside the RIFF size
// and the file, and the walk ends at the movie data (the movi list), before which cameras and
// muxers put both lists: they lie in the first read. A chunk's text is read up to 64 bytes.
#include "stamps/capture_parts.h"

namespace stamp::capture {
namespace {

constexpr int kIdit = 0, kIcrd = 1;
constexpr std::uint64_t kMaxText = 64;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text's next word (a run of characters between blanks), taken off it.
std::string_view Word(std::string_view& s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  std::size_t n = 0;
  while (n < s.size() && !IsSpace(s[n])) ++n;
  const std::string_view word = s.substr(0, n);
  s.remove_prefix(n);
  return word;
}

// Up to `digits` digits (at least one) of s, then the separator sep unless it is the end.
bool Field(std::string_view& s, std::size_t digits, char sep, int& v) {
  std::size_t n = 0;
  v = 0;
  while (n < digits && n < s.size() && IsDigit(s[n])) v = v * 10 + (s[n++] - '0');
  if (n == 0) return false;
  s.remove_prefix(n);
  if (sep == '\0') return s.empty();
  if (s.empty() || s.front() != sep) return false;
  s.remove_prefix(1);
  return true;
}

bool Time(std::string_view word, DateTime& t) {
  return Field(word, 2, ':', t.hour) && Field(word, 2, ':', t.minute) &&
         Field(word, 2, '\0', t.second);
}

// A camera's date-time: the C library's form "THU OCT 26 16:46:04 2006" (the day's and month's
// names in any case, the day's name not checked), or the year first with - or / between the date's
// fields and blanks before the time ("2002-12-16  15:35:01", "2005/08/03 18:59:18"). A time
// without its seconds does not count, as in every other source.
bool ParseCameraDate(std::string_view s, DateTime& t) {
  static constexpr std::string_view kMonths = "janfebmaraprmayjunjulaugsepoctnovdec";
  std::string_view words[6];
  int n = 0;
  for (std::string_view w = Word(s); !w.empty() && n < 6; w = Word(s)) words[n++] = w;
  if (n == 5 && words[1].size() == 3) {
    char month[3];
    for (int i = 0; i < 3; ++i) {
      const char c = words[1][static_cast<std::size_t>(i)];
      month[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::size_t at = kMonths.find(std::string_view(month, 3));
    if (at == std::string_view::npos || at % 3 != 0) return false;
    t.month = static_cast<int>(at / 3) + 1;
    std::string_view day = words[2], year = words[4];
    return Field(day, 2, '\0', t.day) && year.size() == 4 && Field(year, 4, '\0', t.year) &&
           Time(words[3], t) && InRange(t);
  }
  if (n != 2 || words[0].size() < 8 || (words[0][4] != '-' && words[0][4] != '/')) return false;
  std::string_view date = words[0];
  const char sep = date[4];
  return Field(date, 4, sep, t.year) && Field(date, 2, sep, t.month) &&
         Field(date, 2, '\0', t.day) && Time(words[1], t) && InRange(t);
}

// A chunk's text, its NULs and blanks at the end taken off: the Exif form and ISO 8601 as any
// source's text (one ending in Z in UTC), else a camera's form, as its clock wrote it.
void OfferDate(int rank, Bytes raw, Best& best) {
  std::string_view s(reinterpret_cast<const char*>(raw.data()), raw.size());
  s = s.substr(0, s.find('\0'));
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  const Bytes text(raw.data(), s.size());
  DateTime t;
  bool utc = false;
  if (ParseDate(text, t, utc)) return best.OfferText(rank, text);
  if (ParseCameraDate(s, t)) best.OfferWallClock(rank, t);
}

// The chunks of the list from at to end: IDIT (in hdrl, or wherever a camera put it) and ICRD.
void ScanChunks(Source& s, std::uint64_t at, std::uint64_t end, int depth, Best& best) {
  for (int step = 0; step < kMaxSteps && at < end && end - at >= 8; ++step) {
    const Bytes h = s.Get(at, 12, end).empty() ? s.Get(at, 8, end) : s.Get(at, 12, end);
    if (h.size() < 8) return;
    const std::uint64_t length = Num(h, 4, 4, true);
    if (length > end - at - 8) return;
    const std::uint64_t data = at + 8;
    if (Is(h, 0, "IDIT") || Is(h, 0, "ICRD")) {
      const int rank = Is(h, 0, "IDIT") ? kIdit : kIcrd;
      OfferDate(rank, s.Get(data, std::min(length, kMaxText), data + length), best);
      if (best.Rank() == kIdit) return;
    } else if (Is(h, 0, "LIST") && h.size() == 12 && length >= 4) {
      if (Is(h, 8, "movi")) return;
      if (depth == 0 && (Is(h, 8, "hdrl") || Is(h, 8, "INFO"))) {
        ScanChunks(s, data + 4, data + length, 1, best);
        if (best.Rank() == kIdit) return;
      }
    }
    at = data + length + (length & 1);
  }
}

}  // namespace

void ScanAvi(Source& s, std::uint64_t riffSize, Best& best) {
  ScanChunks(s, 12, std::min(s.Size(), riffSize + 8), 0, best);
}

}  // namespace stamp::capture
