// The settings file: one date pattern as the whole text of the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/path.h"

namespace stamp {

enum class PatternStatus {
  kOk,
  kUnreadable,  // missing, unreadable, or in no encoding the reader knows
  kForbidden,   // holds a character that file names cannot hold
  kTooLarge,    // far larger than any pattern: no settings file the programs wrote
};

struct PatternRead {
  PatternStatus status = PatternStatus::kUnreadable;
  Text pattern;
  bool empty = false;  // the text was empty: pattern is the fallback that stands for it
};

// Decodes bytes in the system's ANSI code page; false when they are not valid there.
using AnsiDecoder = bool (*)(std::string_view bytes, Text& out);

// Takes UTF-8 with or without a byte-order mark, UTF-16 with one, and for bytes that are not
// UTF-8 the ANSI code page, as older files were written. One trailing CRLF or LF, as an editor
// adds, is ignored; an empty text gives the fallback pattern.
PatternRead DecodeSettings(std::string_view bytes, AnsiDecoder ansi);

// Which of the offered patterns (0 to 3) the file holds, as the settings window shows it: none for
// an empty text, another text or one that cannot be read.
std::optional<std::size_t> OfferedPatternIn(std::string_view bytes, AnsiDecoder ansi);

// The settings file, beside the program.
inline constexpr char16_t kSettingsFileName[] = u"hidukekeisiki";

// What Save writes: UTF-8 without a byte-order mark or line terminator.
std::string EncodeSettings(TextView pattern);

// A control character, or one of < > : " / \ | ? *.
bool HoldsForbiddenCharacter(TextView pattern);

}  // namespace stamp
