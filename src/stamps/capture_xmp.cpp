// XMP dates: the three properties that name when a photo was taken, found in the packet's text by
// a bounded scan of its bytes (no XML parser), as attributes (exif:DateTimeOriginal="...") or as
// elements (<exif:DateTimeOriginal>...</exif:DateTimeOriginal>). The bound is the packet given,
// at most 1 MiB of it: a sidecar's first MiB, or the one segment, chunk, tag or item that holds
// the packet inside a photo.
#include "stamps/capture_parts.h"

namespace stamp {
namespace capture {
namespace {

bool IsBlank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Longer values are not a date-time (a fraction and a zone take it to 32 at most).
constexpr std::size_t kMaxValue = 64;
// The most of a start tag's attributes stepped over to reach an element's text.
constexpr std::size_t kMaxTag = 512;

// The value of the property whose name ends at `at`, or none when it is neither an attribute
// with a value nor an element with text.
Bytes ValueAfter(Bytes p, std::size_t nameAt, std::size_t at) {
  const bool element = nameAt > 0 && p[nameAt - 1] == '<';
  if (!element && (nameAt == 0 || !IsBlank(p[nameAt - 1]))) return {};
  std::size_t i = at;
  while (i < p.size() && IsBlank(p[i])) ++i;
  std::size_t from = 0, to = 0;
  if (!element) {
    if (i >= p.size() || p[i] != '=') return {};
    ++i;
    while (i < p.size() && IsBlank(p[i])) ++i;
    if (i >= p.size() || (p[i] != '"' && p[i] != '\'')) return {};
    const std::uint8_t quote = p[i];
    from = to = i + 1;
    while (to < p.size() && p[to] != quote && to - from <= kMaxValue) ++to;
    if (to >= p.size() || p[to] != quote) return {};
  } else {
    const std::size_t tagEnd = std::min(p.size(), at + kMaxTag);
    while (i < tagEnd && p[i] != '>') ++i;
    if (i >= tagEnd || p[i - 1] == '/') return {};  // cut, too long, or an empty element
    from = i + 1;
    while (from < p.size() && IsBlank(p[from])) ++from;
    to = from;
    while (to < p.size() && p[to] != '<' && to - from <= kMaxValue) ++to;
    if (to >= p.size() || p[to] != '<') return {};
  }
  while (to > from && IsBlank(p[to - 1])) --to;
  return p.subspan(from, to - from);
}

}  // namespace

// The names are taken with the prefixes every writer gives them (the ones XMP itself defines),
// so that a packet is searched as bytes, once for each name.
void ScanXmp(Bytes packet, Best& best) {
  static constexpr struct {
    std::string_view name;
    int rank;
  } kNames[] = {{"exif:DateTimeOriginal", kXmpOriginal},
                {"photoshop:DateCreated", kXmpDateCreated},
                {"xmp:CreateDate", kXmpCreateDate}};
  packet = packet.first(std::min<std::size_t>(packet.size(), kMaxTaken));
  const std::string_view text(reinterpret_cast<const char*>(packet.data()), packet.size());
  for (const auto& [name, rank] : kNames) {
    if (rank >= best.Rank()) return;
    for (std::size_t at = text.find(name); at != std::string_view::npos;
         at = text.find(name, at + 1)) {
      const Bytes value = ValueAfter(packet, at, at + name.size());
      if (value.empty()) continue;
      // A date alone (photoshop:DateCreated is often one) has no time and does not count.
      best.OfferText(rank, value);
      if (best.Rank() <= rank) break;
    }
  }
}

}  // namespace capture

CaptureTime XmpCaptureTime(std::span<const std::uint8_t> packet, const CaptureLimits& limits) {
  capture::Best best(limits);
  capture::ScanXmp(packet, best);
  return best.Time();
}

}  // namespace stamp
