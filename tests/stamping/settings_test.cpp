// Decoding and encoding the settings text.
#include "stamps/settings.h"

#include <gtest/gtest.h>

#include "core/utf.h"
#include "stamps/stamp.h"

namespace stamp {
namespace {

// Stands in for the ANSI code page: every byte is the code point of the same number.
bool Latin1(std::string_view bytes, Text& out) {
  out.assign(bytes.begin(), bytes.end());
  for (char16_t& c : out) c = static_cast<unsigned char>(c);
  return true;
}

std::string Utf16(TextView text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

TEST(DecodeSettings, AcceptsEveryEncodingTheReaderKnows) {
  const Text pattern(kOfferedPatterns[0]);
  const std::string utf8 = ToUtf8(pattern);
  const std::string cases[] = {
      utf8,
      "\xEF\xBB\xBF" + utf8,
      utf8 + "\r\n",
      utf8 + "\n",
      "\xEF\xBB\xBF" + utf8 + "\r\n",
      Utf16(pattern, false),
      Utf16(pattern, true),
      Utf16(pattern + u"\r\n", false),
      "\xEF\xBB\xBF\xEF\xBB\xBF" + utf8,  // the mark written twice
      Utf16(u"\uFEFF" + pattern, false),
  };
  for (const std::string& bytes : cases) {
    const PatternRead read = DecodeSettings(bytes, Latin1);
    EXPECT_EQ(read.status, PatternStatus::kOk) << testing::PrintToString(bytes);
    EXPECT_EQ(read.pattern, pattern) << testing::PrintToString(bytes);
  }
}

TEST(DecodeSettings, FallsBackToTheAnsiCodePageForBytesThatAreNotUtf8) {
  const PatternRead read = DecodeSettings("yyyy\xE9mm", Latin1);
  EXPECT_EQ(read.status, PatternStatus::kOk);
  EXPECT_EQ(read.pattern, u"yyyy\u00E9mm");
  EXPECT_EQ(DecodeSettings("yyyy\xE9mm", nullptr).status, PatternStatus::kUnreadable);
  // A byte-order mark promises its encoding; what breaks it is unreadable, not ANSI.
  EXPECT_EQ(DecodeSettings("\xEF\xBB\xBFyyyy\xE9", Latin1).status, PatternStatus::kUnreadable);
  EXPECT_EQ(DecodeSettings("\xFF\xFEy", Latin1).status, PatternStatus::kUnreadable);
}

TEST(DecodeSettings, EmptyTextMeansTheFallbackPattern) {
  for (const char* bytes : {"", "\r\n", "\n", "\xEF\xBB\xBF", "\xFF\xFE"}) {
    const PatternRead read = DecodeSettings(bytes, Latin1);
    EXPECT_EQ(read.status, PatternStatus::kOk);
    EXPECT_EQ(read.pattern, kFallbackPattern);
  }
}

// The settings window selects the pattern the file holds, however it was written, and none for
// an empty file (whose fallback is pattern 2), another text or bytes it cannot read.
TEST(OfferedPatternIn, NamesTheOfferedPatternTheFileHoldsAndNoneElse) {
  for (std::size_t i = 0; i < std::size(kOfferedPatterns); ++i) {
    const std::string utf8 = ToUtf8(kOfferedPatterns[i]);
    EXPECT_EQ(OfferedPatternIn(utf8, Latin1), i);
    EXPECT_EQ(OfferedPatternIn("\xEF\xBB\xBF" + utf8 + "\r\n", Latin1), i);
  }
  for (const char* bytes :
       {"", "\r\n", "\xEF\xBB\xBF", "yyyy-mm-dd", "yyyymmddhhnnss ", "a/b", "\xFF\xFEy"}) {
    EXPECT_EQ(OfferedPatternIn(bytes, Latin1), std::nullopt) << bytes;
  }
}

TEST(DecodeSettings, KeepsAllButOneTrailingLineBreak) {
  EXPECT_EQ(DecodeSettings(" yyyy ", Latin1).pattern, u" yyyy ");
  // Only one break goes; what remains is a control character that names cannot hold.
  EXPECT_EQ(DecodeSettings("yyyy\r\n\r\n", Latin1).status, PatternStatus::kForbidden);
  EXPECT_EQ(DecodeSettings("yyyy\r", Latin1).status, PatternStatus::kForbidden);
}

TEST(DecodeSettings, RefusesCharactersThatNamesCannotHold) {
  for (const char* bytes :
       {"yyyy/mm", "hh:nn", "a\\b", "a<b", "a>b", "a\"b", "a|b", "a?b", "a*b", "a\tb", "a\x01"}) {
    EXPECT_EQ(DecodeSettings(bytes, Latin1).status, PatternStatus::kForbidden) << bytes;
  }
  EXPECT_EQ(DecodeSettings(std::string("a\0b", 3), Latin1).status, PatternStatus::kForbidden);
  for (TextView offered : kOfferedPatterns) EXPECT_FALSE(HoldsForbiddenCharacter(offered));
}

TEST(EncodeSettings, WritesPlainUtf8ThatReadsBack) {
  for (TextView offered : kOfferedPatterns) {
    const std::string bytes = EncodeSettings(offered);
    EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.ends_with("\n"));
    const PatternRead read = DecodeSettings(bytes, nullptr);
    EXPECT_EQ(read.status, PatternStatus::kOk);
    EXPECT_EQ(read.pattern, offered);
  }
  EXPECT_EQ(EncodeSettings(kOfferedPatterns[2]), "yyyymmddhhnnss");
}

}  // namespace
}  // namespace stamp
