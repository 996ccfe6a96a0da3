// Paths taken from text: one full path a line, as Explorer's "Copy as path" gives them.
#include "core/path_lines.h"

#include <gtest/gtest.h>

namespace stamp {
namespace {

TEST(IsFullPathLine, ADriveOrAShareStartsIt) {
  struct Case {
    const char16_t* line;
    bool full;
  } cases[] = {
      {u"C:\\photos\\a.jpg", true},
      {u"z:/photos/a.jpg", true},
      {u"C:\\", true},
      {u"\\\\server\\share\\a.txt", true},
      {u"//server/share/a.txt", true},
      {u"\\\\?\\C:\\long\\a.txt", true},
      {u"\\\\?\\UNC\\server\\share\\a.txt", true},
      {u"C:\\新しいフォルダー\\写真 [1].jpg", true},
      {u"C:photos\\a.jpg", false},  // relative to the drive's current folder
      {u"\\photos\\a.jpg", false},  // relative to the current drive
      {u"photos\\a.jpg", false},
      {u"a.jpg", false},
      {u"1:\\a.jpg", false},
      {u"Ｃ:\\a.jpg", false},  // a full-width letter is no drive
      {u"\\\\server\\share", false},
      {u"\\\\server\\\\a.txt", false},
      {u"\\\\\\share\\a.txt", false},
      {u"C:\\a\"b.txt", false},
      {u"C:\\a*.txt", false},
      {u"C:\\a?.txt", false},
      {u"C:\\a|b", false},
      {u"C:\\a<b>", false},
      {u"C:\\a\tb", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsFullPathLine(c.line), c.full) << testing::PrintToString(Text(c.line));
  }
}

TEST(PathLines, TakesEachLineInOrderTrimmedOfBlanksAndOneQuotePair) {
  const std::vector<Text> expected = {u"C:\\x\\b.txt", u"C:\\x\\a b.txt", u"\\\\nas\\share\\c",
                                      u"D:\\y\\d"};
  EXPECT_EQ(PathLines(u"\"C:\\x\\b.txt\"\r\n\"C:\\x\\a b.txt\"\r\n\\\\nas\\share\\c\r\nD:\\y\\d"),
            expected);
  // LF alone, CR alone, blank lines, blanks around a line and around its quotes, a last line end.
  EXPECT_EQ(PathLines(u"\n  C:\\x\\b.txt\t\n\r\n \"C:\\x\\a b.txt\" \r\\\\nas\\share\\c\n\n"
                      u"D:\\y\\d\r\n"),
            expected);
  // Blanks inside a name are the name's own.
  EXPECT_EQ(PathLines(u"C:\\x\\ a  b .txt"), std::vector<Text>{u"C:\\x\\ a  b .txt"});
}

TEST(PathLines, ATextWithALineThatIsNoFullPathGivesNoPath) {
  for (const char16_t* text : {
           u"C:\\x\\a.txt\r\nplease rename these\r\nC:\\x\\b.txt", u"C:\\x\\a.txt\r\nb.txt",
           u"\"C:\\x\\a.txt",        // the quote that closes it is missing
           u"\"\"C:\\x\\a.txt\"\"",  // one pair is taken off, not two
           u"\" C:\\x\\a.txt\"",     // the blanks inside the quotes are the path's
           u"C:\\x\\a.txt\r\n\"C:\\x\\b.txt\" \"C:\\x\\c.txt\"",  // two paths on one line
       }) {
    EXPECT_TRUE(PathLines(text).empty()) << testing::PrintToString(Text(text));
  }
}

// Each line is read as Windows reads a full path, in the text alone; nothing is trimmed and no
// name becomes a device.
TEST(PathLines, ResolvesStepsAndDoubledSeparatorsAsWindowsDoes) {
  const struct {
    const char16_t* line;
    const char16_t* path;
  } cases[] = {
      {u"C:\\x\\..\\x\\F", u"C:\\x\\F"},
      {u"C:\\x\\.\\F\\\\a.txt", u"C:\\x\\F\\a.txt"},
      {u"C:/x//y/./z", u"C:\\x\\y\\z"},
      {u"C:\\..\\..\\x", u"C:\\x"},  // ".." stays at the root
      {u"C:\\x\\..", u"C:\\"},
      {u"\\\\nas\\share\\..\\x\\..\\y", u"\\\\nas\\share\\y"},
      {u"C:\\x\\photos\\", u"C:\\x\\photos"},
      {u"C:\\x\\a. \\b.txt.", u"C:\\x\\a. \\b.txt."},  // names keep their dots and spaces
      {u"C:\\x\\...\\nul.txt", u"C:\\x\\...\\nul.txt"},
      {u"\\\\?\\C:\\x\\..\\y", u"\\\\?\\C:\\x\\..\\y"},  // the extended form is taken as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathLines(c.line), std::vector<Text>{c.path}) << testing::PrintToString(Text(c.line));
  }
}

// A text saved with a byte-order mark is read without it; a mark elsewhere is text.
TEST(PathLines, ALeadingByteOrderMarkIsNoPartOfTheText) {
  EXPECT_EQ(PathLines(u"\uFEFFC:\\x\\a.txt\r\nC:\\x\\b.txt"),
            (std::vector<Text>{u"C:\\x\\a.txt", u"C:\\x\\b.txt"}));
  EXPECT_TRUE(PathLines(u"C:\\x\\a.txt\r\n\uFEFFC:\\x\\b.txt").empty());
}

TEST(PathLines, AnEmptyOrBlankTextGivesNoPath) {
  EXPECT_TRUE(PathLines(u"").empty());
  EXPECT_TRUE(PathLines(u" \r\n\t\n\r").empty());
}

}  // namespace
}  // namespace stamp
