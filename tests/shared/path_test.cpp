// Path pieces and the checks a rename relies on.
#include "shared/path.h"

#include <gtest/gtest.h>

namespace stamp {
namespace {

TEST(LastPos, FindsTheLastOccurrenceOneBased) {
  EXPECT_EQ(LastPos(u"C:\\a.b\\c.d.txt", u'.'), 11u);
  EXPECT_EQ(LastPos(u"C:\\a.b\\c.d.txt", u'\\'), 7u);
  EXPECT_EQ(LastPos(u"C:\\docs\\README", u'.'), 0u);
  EXPECT_EQ(LastPos(u"", u'.'), 0u);
  EXPECT_EQ(LastPos(u".", u'.'), 1u);
  // Full-width forms are other characters.
  EXPECT_EQ(LastPos(u"a．b＼c［d］", u'.'), 0u);
  EXPECT_EQ(LastPos(u"a．b＼c［d］", u'\\'), 0u);
  EXPECT_EQ(LastPos(u"a．b＼c［d］", u'['), 0u);
}

TEST(Pieces, CutAtTheLastDotAndBackslashOfTheWholePath) {
  struct Case {
    const char16_t* path;
    const char16_t* head;
    const char16_t* extension;
    const char16_t* name;
  } cases[] = {
      {u"C:\\docs\\report.txt", u"C:\\docs\\report", u".txt", u"report.txt"},
      {u"C:\\docs\\README", u"", u"", u"README"},
      {u"C:\\my.docs\\notes", u"C:\\my", u".docs\\notes", u"notes"},
      {u"abc.", u"abc", u".", u"abc."},
      {u"report.txt", u"report", u".txt", u"report.txt"},
      {u"C:\\", u"", u"", u""},
      {u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    const PathPieces p = Pieces(c.path);
    EXPECT_EQ(p.head, c.head) << "path " << testing::PrintToString(Text(c.path));
    EXPECT_EQ(p.extension, c.extension);
    EXPECT_EQ(p.name, c.name);
  }
}

TEST(IsFolder, TheDirectoryBitDecidesWhateverElseIsSet) {
  EXPECT_TRUE(IsFolder(16));
  EXPECT_TRUE(IsFolder(17));  // read-only
  EXPECT_TRUE(IsFolder(18));  // hidden
  EXPECT_TRUE(IsFolder(48));  // archive
  EXPECT_FALSE(IsFolder(32));
  EXPECT_FALSE(IsFolder(0x80));  // normal file
  EXPECT_FALSE(IsFolder(1));
}

TEST(StaysInFolder, RefusesAnyNewPathOutsideTheOldFolderOrWithoutAName) {
  EXPECT_TRUE(StaysInFolder(u"C:\\d\\a[x].txt", u"C:\\d\\a.txt"));
  EXPECT_TRUE(StaysInFolder(u"a[x].txt", u"a.txt"));
  EXPECT_FALSE(StaysInFolder(u"C:\\d\\[x]", u"C:\\d\\"));                // empty name
  EXPECT_FALSE(StaysInFolder(u"C:\\old[1]\\n.txt", u"C:\\old\\n.txt"));  // another folder
  EXPECT_FALSE(StaysInFolder(u"C:\\d\\a.txt", u"C:\\d\\a[x\\y].txt"));   // into a subfolder
  EXPECT_FALSE(StaysInFolder(u"C:\\d\\a.txt", u"C:\\d\\a[x/y].txt"));
  EXPECT_FALSE(StaysInFolder(u"C:\\d\\a]b.txt", u"b.txt"));  // lost its drive and folders
  EXPECT_FALSE(StaysInFolder(u"C:\\d\\a.txt", u""));
  // Old paths that name no item of a folder.
  EXPECT_FALSE(StaysInFolder(u"C:\\", u"C:\\[S]"));  // a drive root
  EXPECT_FALSE(StaysInFolder(u"C:", u"C:[S]"));      // the current folder of a drive
  EXPECT_FALSE(StaysInFolder(u"C:\\d\\a.txt:s", u"C:\\d\\a.txt:s[S]"));  // a stream
  EXPECT_FALSE(StaysInFolder(u"C:\\d\\..", u"C:\\d\\..[S]"));
  EXPECT_FALSE(StaysInFolder(u"C:\\d\\a.txt", u"C:\\d\\a:[S].txt"));
}

}  // namespace
}  // namespace stamp
