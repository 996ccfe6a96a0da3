// Command-line splitting by the rules Windows uses for its own argument lists.
#include "core/cmdline.h"

#include <gtest/gtest.h>

namespace stamp {
namespace {

using Args = std::vector<Text>;

TEST(SplitArguments, FollowsTheSystemRules) {
  struct Case {
    const char16_t* line;
    Args args;
  } cases[] = {
      // The shell's old form: short paths separated by single spaces.
      {u"Dovrel.exe C:\\DOCS\\A.TXT C:\\DOCS\\B.TXT", {u"C:\\DOCS\\A.TXT", u"C:\\DOCS\\B.TXT"}},
      {u"Dovrel.exe C:\\DOCS\\A.TXT", {u"C:\\DOCS\\A.TXT"}},
      // Every path after the first keeps its drive.
      {u"x D:\\a E:\\b", {u"D:\\a", u"E:\\b"}},
      // Today's shell quotes long paths that hold spaces.
      {u"\"C:\\Program Files\\Dovrel.exe\" \"C:\\My Documents\\a.txt\" C:\\b.txt",
       {u"C:\\My Documents\\a.txt", u"C:\\b.txt"}},
      {u"x \"C:\\My Documents\\\"", {u"C:\\My Documents\""}},  // \" is a literal quote
      {u"x a\\\\\"b c\"", {u"a\\b c"}},                        // \\" is \ and a group
      {u"x a\\b\\\\c", {u"a\\b\\\\c"}},                        // backslashes alone stay
      {u"x \"a\"\"b\" c", {u"a\"b c"}},  // "" inside quotes: a quote, and the group closes
      {u"x \"\"", {u""}},                // an empty argument
      {u"x \"\"\"", {u"\""}},
      {u"x a\tb  c ", {u"a", u"b", u"c"}},
      {u"x \"unclosed path", {u"unclosed path"}},
      {u"x 日本語\\ファイル.txt", {u"日本語\\ファイル.txt"}},
      // No argument at all: nothing to do, whatever blanks follow the name.
      {u"Dovrel.exe", {}},
      {u"Dovrel.exe   ", {}},
      {u"\"C:\\A B\\Dovrel.exe\"", {}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitArguments(c.line), c.args) << testing::PrintToString(Text(c.line));
  }
}

TEST(SplitArguments, ProgramNameKeepsItsBackslashesAndQuotes) {
  // The name ends at its closing quote; the rest is arguments.
  EXPECT_EQ(SplitArguments(u"\"C:\\x\\\" a"), Args({u"a"}));
  EXPECT_EQ(SplitArguments(u"C:\\x\\\"y a"), Args({u"a"}));
}

}  // namespace
}  // namespace stamp
