// Date patterns and where the stamp goes.
#include "stamps/stamp.h"

#include <gtest/gtest.h>

namespace stamp {
namespace {

constexpr DateTime kAfternoon{2003, 3, 14, 16, 42, 8};
constexpr DateTime kMorning{2003, 3, 14, 9, 5, 7};

TEST(WriteDate, OfferedPatterns) {
  EXPECT_EQ(WriteDate(kAfternoon, kOfferedPatterns[0]), u"2003年03月14日16時42分08秒");
  EXPECT_EQ(WriteDate(kAfternoon, kOfferedPatterns[1]), u"2003／03／14_16：42：08");
  EXPECT_EQ(WriteDate(kAfternoon, kOfferedPatterns[2]), u"20030314164208");
  EXPECT_EQ(WriteDate(kAfternoon, kOfferedPatterns[3]), u"2003-03-14-16-42-08");
  EXPECT_EQ(WriteDate(kMorning, kOfferedPatterns[1]), u"2003／03／14_09：05：07");
  EXPECT_EQ(kFallbackPattern, kOfferedPatterns[1]);
  EXPECT_EQ(kUnselectedPattern, kOfferedPatterns[0]);
}

TEST(WriteDate, TokensAndOtherCharacters) {
  const DateTime t{987, 12, 31, 0, 0, 59};
  EXPECT_EQ(WriteDate(t, u"yyyy"), u"0987");
  EXPECT_EQ(WriteDate(t, u"hh:nn:ss"), u"00:00:59");
  EXPECT_EQ(WriteDate(t, u"mm dd"), u"12 31");
  EXPECT_EQ(WriteDate(t, u"yyy m yyyyy"), u"yyy m 0987y");  // no partial tokens
  EXPECT_EQ(WriteDate(t, u""), u"");
  EXPECT_EQ(WriteDate(t, u"YYYY"), u"YYYY");  // tokens are lower case
}

TEST(InsertStamp, PlacesTheStampInTheLastPartOfThePath) {
  struct Case {
    const char16_t* path;
    bool folder;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\docs\\report.txt", false, u"C:\\docs\\report[S].txt"},
      {u"C:\\docs\\archive.tar.gz", false, u"C:\\docs\\archive.tar[S].gz"},
      {u"C:\\docs\\README", false, u"C:\\docs\\README[S]"},
      {u"C:\\docs\\.profile", false, u"C:\\docs\\[S].profile"},
      {u"C:\\my.docs\\notes", false, u"C:\\my.docs\\notes[S]"},
      {u"C:\\docs\\photos", true, u"C:\\docs\\photos[S]"},
      {u"C:\\docs\\backup.old", true, u"C:\\docs\\backup.old[S]"},
      {u"C:\\docs\\report[S1].txt", false, u"C:\\docs\\report[S1][S].txt"},
      {u"C:\\docs\\abc.", false, u"C:\\docs\\abc[S]."},
      {u"report.txt", false, u"report[S].txt"},
      {u"C:\\Program Files\\report 2003.txt", false, u"C:\\Program Files\\report 2003[S].txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InsertStamp(c.path, c.folder, u"S"), c.expected)
        << testing::PrintToString(Text(c.path));
  }
}

}  // namespace
}  // namespace stamp
