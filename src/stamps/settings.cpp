// Reading and writing the settings text.
#include "stamps/settings.h"

#include "core/utf.h"
#include "stamps/stamp.h"

namespace stamp {

bool HoldsForbiddenCharacter(TextView pattern) {
  for (const char16_t c : pattern) {
    // Control characters are C0, DEL and C1 alike: none of them belongs in a stamp.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) ||
        TextView(u"<>:\"/\\|?*").find(c) != TextView::npos) {
      return true;
    }
  }
  return false;
}

PatternRead DecodeSettings(std::string_view bytes, AnsiDecoder ansi) {
  PatternRead read;
  bool decoded;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    decoded = FromUtf8(bytes.substr(3), read.pattern);
  } else if (bytes.starts_with("\xFF\xFE")) {
    decoded = FromUtf16(bytes.substr(2), false, read.pattern);
  } else if (bytes.starts_with("\xFE\xFF")) {
    decoded = FromUtf16(bytes.substr(2), true, read.pattern);
  } else {
    decoded = FromUtf8(bytes, read.pattern) || (ansi && ansi(bytes, read.pattern));
  }
  if (!decoded) {
    read.pattern.clear();
    return read;
  }
  // A file that was given its byte-order mark twice still holds the same pattern; the mark is
  // never part of a name.
  while (read.pattern.starts_with(u'\uFEFF')) read.pattern.erase(0, 1);
  if (read.pattern.ends_with(u"\r\n")) {
    read.pattern.resize(read.pattern.size() - 2);
  } else if (read.pattern.ends_with(u'\n')) {
    read.pattern.pop_back();
  }
  read.empty = read.pattern.empty();
  if (read.empty) read.pattern = Text(kFallbackPattern);
  read.status =
      HoldsForbiddenCharacter(read.pattern) ? PatternStatus::kForbidden : PatternStatus::kOk;
  return read;
}

std::optional<std::size_t> OfferedPatternIn(std::string_view bytes, AnsiDecoder ansi) {
  const PatternRead read = DecodeSettings(bytes, ansi);
  if (read.status != PatternStatus::kOk || read.empty) return std::nullopt;
  for (std::size_t i = 0; i < std::size(kOfferedPatterns); ++i) {
    if (read.pattern == kOfferedPatterns[i]) return i;
  }
  return std::nullopt;
}

std::string EncodeSettings(TextView pattern) { return ToUtf8(pattern); }

}  // namespace stamp
