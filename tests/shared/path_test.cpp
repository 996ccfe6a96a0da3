// Path pieces and the checks a rename relies on.
#include "core/path.h"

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

// How a given path is taken before its pieces are found.
TEST(ItemPath, SlashesAreSeparatorsAndAFolderPathMayEndInThem) {
  struct Case {
    const char16_t* given;
    const char16_t* taken;
  } cases[] = {
      {u"Z:/data/a.txt", u"Z:\\data\\a.txt"},
      {u"Z:\\data/a.txt", u"Z:\\data\\a.txt"},
      {u"C:\\x\\photos\\", u"C:\\x\\photos"},
      {u"C:\\x\\my photos\\\\", u"C:\\x\\my photos"},
      {u"C:/x/photos//", u"C:\\x\\photos"},
      {u"photos\\", u"photos"},
      // The space before the separator is the folder's own: it stays, as the system keeps it.
      {u"C:\\x\\abc \\", u"C:\\x\\abc "},
      {u"\\\\server\\share\\dir\\", u"\\\\server\\share\\dir"},
      {u"C:\\x\\a.txt", u"C:\\x\\a.txt"},
      // Roots and steps keep their separators and stay no item.
      {u"C:\\", u"C:\\"},
      {u"C:/", u"C:\\"},
      {u"C:\\\\", u"C:\\\\"},
      {u"\\\\?\\C:\\", u"\\\\?\\C:\\"},
      {u"\\\\server\\share\\", u"\\\\server\\share\\"},
      {u"\\\\?\\UNC\\server\\share\\", u"\\\\?\\UNC\\server\\share\\"},
      {u"\\\\server\\", u"\\\\server\\"},
      {u"C:\\x\\..\\", u"C:\\x\\..\\"},
      {u"\\", u"\\"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ItemPath(c.given), c.taken) << testing::PrintToString(Text(c.given));
  }
}

TEST(TrimmedName, TheLastNameLosesTheSpacesAndDotsThatEndIt) {
  struct Case {
    const char16_t* path;
    const char16_t* trimmed;
  } cases[] = {
      {u"C:\\d\\Invoice ", u"C:\\d\\Invoice"},
      {u"C:\\d\\v2.", u"C:\\d\\v2"},
      {u"C:\\d\\a. . .", u"C:\\d\\a"},
      {u"C:\\d\\report[S].txt ", u"C:\\d\\report[S].txt"},
      {u"C:\\d\\ a", u"C:\\d\\ a"},    // a leading space stays
      {u"C:\\d. \\a", u"C:\\d. \\a"},  // folders are not the new name
      {u"C:\\d\\. .", u"C:\\d\\"},     // nothing left
      {u"C:\\d\\a．", u"C:\\d\\a．"},  // the full-width dot is a character
      {u"a ", u"a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimmedName(c.path), c.trimmed) << testing::PrintToString(Text(c.path));
  }
}

TEST(SameName, ComparesWithoutRegardToCase) {
  EXPECT_TRUE(SameName(u"Report.TXT", u"report.txt"));
  EXPECT_TRUE(SameName(u"Ärger ÿ", u"äRGER Ÿ"));
  EXPECT_TRUE(SameName(u"Ωμέγα", u"ωΜέΓΑ"));
  EXPECT_TRUE(SameName(u"файл ёж", u"ФАЙЛ ЁЖ"));
  EXPECT_TRUE(SameName(u"ａｂｃ", u"ＡＢＣ"));
  // Latin Extended-A and -B, Armenian, Georgian, Greek with ypogegrammeni.
  EXPECT_TRUE(SameName(u"łódź śŽő ǆȁƀ աբգ ⴀა ᾀ", u"ŁÓDŹ ŚžŐ ǄȀɃ ԱԲԳ ႠᲐ ᾈ"));
  // Letters whose only uppercase is longer than one character, and an uppercase letter whose
  // lowercase is another's, fold to none.
  EXPECT_FALSE(SameName(u"ß", u"ẞ"));
  EXPECT_FALSE(SameName(u"\u212A", u"k"));  // the Kelvin sign
  EXPECT_FALSE(SameName(u"a.txt", u"a.txt "));
  EXPECT_FALSE(SameName(u"a.txt", u"b.txt"));
  EXPECT_FALSE(SameName(u"abc", u"ａｂｃ"));
}

TEST(IsFullPath, ADriveAndItsRootAShareOrTheExtendedForm) {
  for (const char16_t* path : {u"C:\\a.txt", u"z:/a.txt", u"C:\\", u"\\\\server\\share",
                               u"\\\\server\\share\\a.txt", u"//server/share/a", u"\\\\?\\C:\\a"}) {
    EXPECT_TRUE(IsFullPath(path)) << testing::PrintToString(Text(path));
  }
  for (const char16_t* path : {u"a.txt", u"..\\a.txt", u".\\a.txt", u"\\a.txt", u"C:a.txt", u"C:",
                               u"\\\\server", u"\\\\server\\", u"\\\\\\share\\a", u"1:\\a", u""}) {
    EXPECT_FALSE(IsFullPath(path)) << testing::PrintToString(Text(path));
  }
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
