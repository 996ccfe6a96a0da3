// Fuzzes the reading and writing of the settings file and the UTF conversions under it.
//
// Input: the bytes are the whole settings file, read once with an ANSI code page that maps
// every byte to itself (Latin-1) and once with no ANSI code page at all. The same bytes are
// also taken as UTF-16LE code units (an odd last byte is dropped) for the text conversions, and
// as UTF-8 and UTF-16 bytes for the strict decoders.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "property.h"
#include "core/utf.h"
#include "stamps/settings.h"

namespace {

using stamp::PatternRead;
using stamp::PatternStatus;
using stamp::Text;
using stamp::TextView;

// --- the properties ---

using fuzz::Property;

Property kStatusMatchesPattern{
    "kOk gives a non-empty pattern without a forbidden character, kForbidden one with, kUnreadable "
    "none"};
Property kAnsiOnlyForNonUtf8{
    "the ANSI code page is asked only for bytes without a byte-order mark that are not UTF-8"};
Property kSavedPatternReadsBack{
    "a pattern read kOk, saved and read again, is kOk and the same pattern"};
Property kEditorFormsReadBack{
    "the same pattern saved by an editor (byte-order marks, UTF-16, a trailing LF or CRLF) reads "
    "back the same"};
Property kUtf8RoundTrip{
    "UTF-16 text to UTF-8 and back is the same text, each unpaired surrogate becoming U+FFFD"};
Property kStrictUtf8{"bytes that FromUtf8 takes are the UTF-8 form of what it gives"};
Property kStrictUtf16{
    "bytes that FromUtf16 takes hold no unpaired surrogate and are the UTF-16 form of what it "
    "gives"};

void Check(Property& property, bool holds, std::string_view input) {
  if (property.Holds(holds)) return;
  fuzz::PrintBytes("input bytes", input);
  std::abort();
}

// --- the target ---

int ansiCalls = 0;

bool Latin1(std::string_view bytes, Text& out) {
  ++ansiCalls;
  out.clear();
  for (const char b : bytes) out.push_back(static_cast<unsigned char>(b));
  return true;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// text with every surrogate that is not part of a pair replaced by U+FFFD.
Text WithoutUnpairedSurrogates(TextView text) {
  Text out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (IsHighSurrogate(out[i]) && i + 1 < out.size() && IsLowSurrogate(out[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(out[i]) || IsLowSurrogate(out[i])) {
      out[i] = u'\uFFFD';
    }
  }
  return out;
}

std::string Utf16Bytes(TextView text, bool bigEndian) {
  std::string bytes;
  for (const char16_t c : text) {
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

bool SameRead(const PatternRead& a, const PatternRead& b) {
  return a.status == b.status && a.pattern == b.pattern;
}

bool StartsWithByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
         bytes.starts_with("\xFE\xFF");
}

void CheckSettings(std::string_view bytes) {
  ansiCalls = 0;
  const PatternRead withAnsi = stamp::DecodeSettings(bytes, Latin1);
  const bool askedAnsi = ansiCalls != 0;
  const PatternRead withoutAnsi = stamp::DecodeSettings(bytes, nullptr);
  Text utf8;
  const bool isUtf8 = stamp::FromUtf8(bytes, utf8);
  Check(kAnsiOnlyForNonUtf8, askedAnsi == (!StartsWithByteOrderMark(bytes) && !isUtf8), bytes);
  Check(kAnsiOnlyForNonUtf8, askedAnsi || SameRead(withAnsi, withoutAnsi), bytes);

  for (const PatternRead& read : {withAnsi, withoutAnsi}) {
    const bool forbidden = stamp::HoldsForbiddenCharacter(read.pattern);
    switch (read.status) {
      case PatternStatus::kOk:
        Check(kStatusMatchesPattern, !read.pattern.empty() && !forbidden, bytes);
        break;
      case PatternStatus::kForbidden:
        Check(kStatusMatchesPattern, forbidden, bytes);
        break;
      case PatternStatus::kUnreadable:
        Check(kStatusMatchesPattern, read.pattern.empty(), bytes);
        break;
      case PatternStatus::kTooLarge:
        // Only the platform tells a file too large to be read; the decoder never does.
        Check(kStatusMatchesPattern, false, bytes);
        break;
    }
    if (read.status != PatternStatus::kOk) continue;

    const std::string saved = stamp::EncodeSettings(read.pattern);
    for (const stamp::AnsiDecoder ansi :
         {stamp::AnsiDecoder{Latin1}, stamp::AnsiDecoder{nullptr}}) {
      Check(kSavedPatternReadsBack, SameRead(stamp::DecodeSettings(saved, ansi), read), bytes);
    }
    const std::string forms[] = {
        "\xEF\xBB\xBF" + saved,
        "\xFF\xFE" + Utf16Bytes(read.pattern, false),
        "\xFE\xFF" + Utf16Bytes(read.pattern, true),
    };
    for (const std::string& form : forms) {
      Check(kEditorFormsReadBack, SameRead(stamp::DecodeSettings(form, nullptr), read), bytes);
    }
    for (const TextView terminator : {TextView(u"\n"), TextView(u"\r\n")}) {
      const std::string asUtf8 = saved + stamp::ToUtf8(terminator);
      const std::string asUtf16 = forms[1] + Utf16Bytes(terminator, false);
      Check(kEditorFormsReadBack, SameRead(stamp::DecodeSettings(asUtf8, nullptr), read), bytes);
      Check(kEditorFormsReadBack, SameRead(stamp::DecodeSettings(asUtf16, nullptr), read), bytes);
    }
  }
}

void CheckConversions(std::string_view bytes) {
  Text text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  Text back;
  Check(kUtf8RoundTrip,
        stamp::FromUtf8(stamp::ToUtf8(text), back) && back == WithoutUnpairedSurrogates(text),
        bytes);

  Text decoded;
  if (stamp::FromUtf8(bytes, decoded)) Check(kStrictUtf8, stamp::ToUtf8(decoded) == bytes, bytes);
  for (const bool bigEndian : {false, true}) {
    if (!stamp::FromUtf16(bytes, bigEndian, decoded)) continue;
    Check(kStrictUtf16,
          WithoutUnpairedSurrogates(decoded) == decoded && Utf16Bytes(decoded, bigEndian) == bytes,
          bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckSettings(bytes);
  CheckConversions(bytes);
  return 0;
}
