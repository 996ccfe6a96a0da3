// Fuzzes the writing of a date-time in a date pattern.
//
// Input: the first 12 bytes are six little-endian 16-bit numbers (missing bytes count as 0),
// each brought into its field's range by a remainder: year 1601 to 30827, month 1 to 12, day 1
// to 31, hour 0 to 23, minute and second 0 to 59. The bytes after them are the pattern, as
// UTF-16LE code units (an odd last byte is dropped). The offered patterns are written with the
// same date-time on every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "property.h"
#include "stamps/settings.h"
#include "stamps/stamp.h"

namespace {

using stamp::DateTime;
using stamp::Text;
using stamp::TextView;

// --- the properties ---

using fuzz::Property;

Property kNoTokenUnchanged{"a pattern without y, m, d, h, n or s comes back unchanged"};
Property kLength{
    "the text is as long as the pattern for years 1000 to 9999, and grows by at most one per yyyy "
    "beyond"};
Property kOthersCopied{
    "every character other than a digit or y, m, d, h, n, s is copied, in order"};
Property kNoForbiddenAdded{"a pattern without a forbidden character gives a text without one"};
Property kOfferedReadBack{
    "each offered pattern gives its own length, its own separators, and digits that read back as "
    "the date-time"};

void Check(Property& property, bool holds, const DateTime& t, TextView pattern) {
  if (property.Holds(holds)) return;
  std::fprintf(stderr, "date-time: %d-%d-%d %d:%d:%d\n", t.year, t.month, t.day, t.hour, t.minute,
               t.second);
  fuzz::PrintText("pattern", pattern);
  fuzz::PrintText("written", stamp::WriteDate(t, pattern));
  std::abort();
}

// --- the target ---

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsTokenLetter(char16_t c) { return TextView(u"ymdhns").find(c) != TextView::npos; }

template <typename Keep>
Text Filtered(TextView text, Keep keep) {
  Text out;
  for (const char16_t c : text) {
    if (keep(c)) out.push_back(c);
  }
  return out;
}

bool IsSubsequence(TextView part, TextView whole) {
  std::size_t at = 0;
  for (const char16_t c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

int FieldOf(const DateTime& t, char16_t letter) {
  switch (letter) {
    case u'y':
      return t.year;
    case u'm':
      return t.month;
    case u'd':
      return t.day;
    case u'h':
      return t.hour;
    case u'n':
      return t.minute;
    default:
      return t.second;
  }
}

// Reads the written text back along the pattern: each run of one token letter must be the
// field's digits (a year beyond 9999 takes five), every other character itself.
bool ReadsBack(const DateTime& t, TextView pattern, TextView written) {
  std::size_t w = 0;
  for (std::size_t i = 0; i < pattern.size();) {
    const char16_t c = pattern[i];
    if (!IsTokenLetter(c)) {
      if (w >= written.size() || written[w] != c) return false;
      ++i, ++w;
      continue;
    }
    std::size_t run = 0;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    const std::size_t digits = c == u'y' && t.year > 9999 ? 5 : run;
    if (written.size() - w < digits) return false;
    int value = 0;
    for (std::size_t k = 0; k < digits; ++k) {
      if (!IsDigit(written[w + k])) return false;
      value = value * 10 + (written[w + k] - u'0');
    }
    if (value != FieldOf(t, c)) return false;
    i += run, w += digits;
  }
  return w == written.size();
}

void CheckPattern(const DateTime& t, TextView pattern) {
  const Text written = stamp::WriteDate(t, pattern);
  if (Filtered(pattern, IsTokenLetter).empty())
    Check(kNoTokenUnchanged, written == pattern, t, pattern);
  if (t.year <= 9999) {
    Check(kLength, written.size() == pattern.size(), t, pattern);
  } else {
    Check(kLength,
          written.size() >= pattern.size() && written.size() <= pattern.size() + pattern.size() / 4,
          t, pattern);
  }
  const auto other = [](char16_t c) { return !IsDigit(c) && !IsTokenLetter(c); };
  const auto notDigit = [](char16_t c) { return !IsDigit(c); };
  Check(kOthersCopied,
        Filtered(written, other) == Filtered(pattern, other) &&
            IsSubsequence(Filtered(written, notDigit), Filtered(pattern, notDigit)),
        t, pattern);
  if (!stamp::HoldsForbiddenCharacter(pattern)) {
    Check(kNoForbiddenAdded, !stamp::HoldsForbiddenCharacter(written), t, pattern);
  }
}

std::uint16_t Number(const std::uint8_t* data, std::size_t size, std::size_t index) {
  const std::size_t at = 2 * index;
  const unsigned low = at < size ? data[at] : 0u;
  const unsigned high = at + 1 < size ? data[at + 1] : 0u;
  return static_cast<std::uint16_t>(low | (high << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DateTime t;
  t.year = 1601 + Number(data, size, 0) % (30827 - 1601 + 1);
  t.month = 1 + Number(data, size, 1) % 12;
  t.day = 1 + Number(data, size, 2) % 31;
  t.hour = Number(data, size, 3) % 24;
  t.minute = Number(data, size, 4) % 60;
  t.second = Number(data, size, 5) % 60;

  Text pattern;
  for (std::size_t i = 12; i + 1 < size; i += 2) {
    pattern.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  CheckPattern(t, pattern);

  for (const TextView offered : stamp::kOfferedPatterns) {
    CheckPattern(t, offered);
    const Text written = stamp::WriteDate(t, offered);
    const std::size_t expected = offered.size() + (t.year > 9999 ? 1 : 0);
    Check(kOfferedReadBack, written.size() == expected && ReadsBack(t, offered, written), t,
          offered);
  }
  return 0;
}
