// Failure lists, the report that ends a batch, the decimal writer and the guard on every rename.
#include "shared/batch.h"

#include <gtest/gtest.h>

#include "shared/texts.h"
#include "shared/decimal.h"
#include "shared/utf.h"

namespace stamp {
namespace {

Text Reason(std::uint32_t code) { return u"reason " + Decimal(code); }

std::vector<Text> Lines(const Text& text) {
  std::vector<Text> lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(u"\r\n", at);
    lines.push_back(text.substr(at, end == Text::npos ? Text::npos : end - at));
    if (end == Text::npos) return lines;
    at = end + 2;
  }
}

TEST(FailureReport, ListsEachPathWithItsReasonOnOneLine) {
  FailureList failures;
  failures.Add(u"C:\\a.txt", 5);
  failures.Add(u"C:\\b.txt", 183);
  failures.Add(u"C:\\c.txt", kReasonSettingsMissing);
  failures.Add(u"C:\\d.txt", kReasonSettingsForbidden);
  failures.Add(u"C:\\e.txt", kReasonNoDate);
  failures.Add(u"C:\\nul[1].txt", kReasonDeviceName);
  EXPECT_EQ(Lines(FailureReport(failures, Reason)),
            (std::vector<Text>{
                texts::kRenameFailed,
                u"",
                u"C:\\a.txt: reason 5",
                u"C:\\b.txt: reason 183",
                Text(u"C:\\c.txt: ") + texts::kSettingsMissing,
                Text(u"C:\\d.txt: ") + texts::kSettingsForbidden,
                Text(u"C:\\e.txt: ") + texts::kNoDate,
                Text(u"C:\\nul[1].txt: ") + texts::kDeviceName,
            }));
}

// A message box with more rows than the screen holds puts its OK button off the screen: the
// report lists as many of the first eight failures as fit in the rows a box has there, a long
// line wrapping into several, and counts the rest. Text that is twice as wide (full-width
// characters) takes twice the rows.
TEST(FailureReport, ManyFailuresStillFitTheScreen) {
  const struct {
    const char* what;
    Text folder;  // each failing path is folder + "pN.txt"
    unsigned failures;
    std::size_t listed;
  } cases[] = {
      // 45 characters a line: two rows each.
      {"short paths", u"C:\\Users\\someone\\Documents\\", 25, kReportedFailures},
      // 172 characters a line: five rows each.
      {"long paths", u"C:\\" + Text(150, u'a') + u"\\", 20, 4},
      // 80 full-width characters and 22 others a line: five rows each.
      {"long Japanese paths", u"C:\\" + Text(80, u'日') + u"\\", 20, 4},
      // Half-width katakana are as wide as Latin letters: 172 characters, five rows each.
      {"half-width katakana", u"C:\\" + Text(150, u'ｱ') + u"\\", 20, 4},
      // One path longer than all the rows the box has is listed alone.
      {"one very long path", u"C:\\" + Text(2000, u'a') + u"\\", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FailureList failures;
    for (unsigned i = 0; i < c.failures; ++i)
      failures.Add(c.folder + u"p" + Decimal(i) + u".txt", 183);
    const std::vector<Text> lines = Lines(FailureReport(failures, Reason));
    // The heading, a blank line, one line an entry, a blank line and the count of the rest.
    ASSERT_EQ(lines.size(), c.listed + 4);
    for (std::size_t i = 0; i < c.listed; ++i) {
      EXPECT_EQ(lines[2 + i], c.folder + u"p" + Decimal(i) + u".txt: reason 183");
    }
    EXPECT_EQ(lines.back(), Text(texts::kMoreFailedBefore) + Decimal(c.failures - c.listed) +
                                texts::kMoreFailedAfter);
  }
}

// The count reads as the progress does (25,385), and a take-back's report has its own heading.
TEST(FailureReport, EndsWithThePathsAClosedWindowLeftUnchanged) {
  const Text left = Text(texts::kLeftByCloseBefore) + u"25,385" + texts::kLeftByCloseAfter;
  FailureList closedOnly;
  closedOnly.LeaveUnchanged(25385);
  EXPECT_FALSE(closedOnly.empty());
  EXPECT_EQ(FailureReport(closedOnly, Reason), left);
  FailureList both;
  both.Add(u"C:\\a.txt", 5);
  both.LeaveUnchanged(25385);
  EXPECT_EQ(Lines(FailureReport(both, Reason)),
            (std::vector<Text>{texts::kRenameFailed, u"", u"C:\\a.txt: reason 5", u"", left}));
  EXPECT_EQ(Lines(FailureReport(both, Reason, kReportedFailures, {}, texts::kTakeBackFailed))[0],
            texts::kTakeBackFailed);
}

// The files stamped with their modification time come under their own heading after the paths
// left unchanged, or alone; past the first few (fewer where the failures took the rows) they
// are counted.
TEST(FailureReport, ListsTheFilesThatFellBackApart) {
  PathList two;
  two.Add(u"C:\\photos\\scan.jpg");
  two.Add(u"C:\\photos\\notes.txt");
  EXPECT_EQ(Lines(FailureReport({}, Reason, kReportedFailures, two)),
            (std::vector<Text>{texts::kFellBack, u"", u"C:\\photos\\scan.jpg",
                               u"C:\\photos\\notes.txt"}));
  FailureList failed;
  failed.Add(u"C:\\photos\\held.jpg", 32);
  failed.LeaveUnchanged(3);
  EXPECT_EQ(Lines(FailureReport(failed, Reason, kReportedFailures, two)),
            (std::vector<Text>{texts::kRenameFailed, u"", u"C:\\photos\\held.jpg: reason 32", u"",
                               Text(texts::kLeftByCloseBefore) + u"3" + texts::kLeftByCloseAfter,
                               u"", texts::kFellBack, u"", u"C:\\photos\\scan.jpg",
                               u"C:\\photos\\notes.txt"}));

  PathList many;
  for (unsigned i = 0; i < 30; ++i) many.Add(u"C:\\p" + Decimal(i) + u".jpg");
  EXPECT_EQ(many.count(), 30u);
  EXPECT_EQ(many.listed().size(), kReportedFailures);
  const std::vector<Text> lines = Lines(FailureReport({}, Reason, 3, many));
  EXPECT_EQ(lines, (std::vector<Text>{
                       texts::kFellBack, u"", u"C:\\p0.jpg", u"C:\\p1.jpg", u"C:\\p2.jpg", u"",
                       Text(texts::kMoreFellBackBefore) + u"27" + texts::kMoreFellBackAfter}));
  // Long failures take the box's rows: one fallback is still listed, the rest counted.
  FailureList longFailures;
  for (unsigned i = 0; i < 8; ++i)
    longFailures.Add(u"C:\\" + Text(150, u'a') + u"\\p" + Decimal(i) + u".jpg", 5);
  const std::vector<Text> both =
      Lines(FailureReport(longFailures, Reason, kReportedFailures, many));
  ASSERT_GE(both.size(), 3u);
  EXPECT_EQ(both[both.size() - 3], u"C:\\p0.jpg");
  EXPECT_EQ(both.back(), Text(texts::kMoreFellBackBefore) + u"29" + texts::kMoreFellBackAfter);
}

TEST(ProgressText, CountsInGroupsOfThree) {
  EXPECT_EQ(ProgressText(0, 1), Text(u"0") + texts::kProgressOf + u"1" + texts::kProgressUnit);
  EXPECT_EQ(ProgressText(123, 5000), u"123 / 5,000 件");
  EXPECT_EQ(ProgressText(99999, 100000), u"99,999 / 100,000 件");
  EXPECT_EQ(GroupedDecimal(999), u"999");
  EXPECT_EQ(GroupedDecimal(1000000), u"1,000,000");
  EXPECT_EQ(GroupedDecimal(18446744073709551615ull), u"18,446,744,073,709,551,615");
}

TEST(FailureList, KeepsTheFirstFewAndCountsAll) {
  FailureList failures;
  for (int i = 0; i < 1000; ++i) failures.Add(u"p" + Decimal(static_cast<unsigned>(i)), 2);
  EXPECT_EQ(failures.count(), 1000u);
  ASSERT_EQ(failures.listed().size(), kReportedFailures);
  EXPECT_EQ(failures.listed().back().path, u"p" + Decimal(kReportedFailures - 1));
}

TEST(Batch, ShowsEachProblemOnceAndListsTheLaterPaths) {
  Batch batch;
  EXPECT_TRUE(batch.allDone());
  EXPECT_TRUE(batch.MeetsFirst(u"a", kReasonSettingsMissing));
  EXPECT_FALSE(batch.allDone());
  EXPECT_FALSE(batch.MeetsFirst(u"b", kReasonSettingsMissing));
  EXPECT_TRUE(batch.MeetsFirst(u"c", kReasonSettingsForbidden));  // another problem
  EXPECT_FALSE(batch.MeetsFirst(u"d", kReasonSettingsMissing));
  ASSERT_EQ(batch.failures.count(), 2u);
  EXPECT_EQ(batch.failures.listed()[0].path, u"b");
  EXPECT_EQ(batch.failures.listed()[1].path, u"d");
  EXPECT_EQ(batch.failures.listed()[1].code, kReasonSettingsMissing);
}

TEST(Decimal, WritesDigitsWithLeadingZerosUpToTheWidth) {
  EXPECT_EQ(Decimal(0), u"0");
  EXPECT_EQ(Decimal(2147418113), u"2147418113");
  EXPECT_EQ(Decimal(18446744073709551615ull), u"18446744073709551615");
  EXPECT_EQ(Decimal(7, 2), u"07");
  EXPECT_EQ(Decimal(987, 4), u"0987");
  EXPECT_EQ(Decimal(12345, 4), u"12345");
}

class RecordingRenamer final : public Renamer {
 public:
  std::uint32_t Rename(TextView from, TextView to) override {
    calls.push_back({Text(from), Text(to)});
    return 0;
  }
  std::vector<std::pair<Text, Text>> calls;
};

// Every rename of the three programs passes here: what the platform is asked, or why not.
TEST(RenameInFolder, AsksThePlatformOnlyForATrimmedNameOfTheFolder) {
  struct Case {
    const char16_t* from;
    const char16_t* to;
    std::uint32_t result;
    const char16_t* renamedTo;  // nullptr: the platform is not asked
  } cases[] = {
      {u"C:\\d\\a.txt", u"C:\\d\\a[1].txt", 0, u"C:\\d\\a[1].txt"},
      {u"C:\\d\\Invoice [paid]", u"C:\\d\\Invoice ", 0, u"C:\\d\\Invoice"},
      {u"C:\\d\\v2.[beta]", u"C:\\d\\v2.", 0, u"C:\\d\\v2"},
      {u"C:\\d\\abc.", u"C:\\d\\abc[S].", 0, u"C:\\d\\abc[S]"},
      {u"C:\\d\\report.txt ", u"C:\\d\\report[S].txt ", 0, u"C:\\d\\report[S].txt"},
      // Nothing left once trimmed, or the item's own name in another case.
      {u"C:\\d\\. [x]", u"C:\\d\\. ", kErrorInvalidName, nullptr},
      {u"C:\\d\\[x]", u"C:\\d\\", kErrorInvalidName, nullptr},
      {u"C:\\d\\report", u"C:\\d\\REPORT. ", kErrorAlreadyExists, nullptr},
      {u"C:\\d\\Ärger.txt", u"C:\\d\\äRGER.TXT", kErrorAlreadyExists, nullptr},
      // Names that Windows takes for a device.
      {u"C:\\d\\nul[x].txt", u"C:\\d\\nul.txt", kReasonDeviceName, nullptr},
      {u"C:\\d\\CON [x]", u"C:\\d\\CON ", kReasonDeviceName, nullptr},
      {u"C:\\d\\com1[x] .log", u"C:\\d\\com1 .log", kReasonDeviceName, nullptr},
      {u"C:\\d\\LPT²[x]", u"C:\\d\\LPT²", kReasonDeviceName, nullptr},
      // Another folder, or none.
      {u"C:\\old[2001]\\notes.txt", u"C:\\old\\notes.txt", kErrorInvalidName, nullptr},
      {u"C:\\d\\a]b.txt", u"b.txt", kErrorInvalidName, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.from)));
    RecordingRenamer renamer;
    EXPECT_EQ(RenameInFolder(renamer, c.from, c.to), c.result);
    if (c.renamedTo) {
      ASSERT_EQ(renamer.calls.size(), 1u);
      EXPECT_EQ(renamer.calls[0].first, c.from);
      EXPECT_EQ(renamer.calls[0].second, c.renamedTo);
    } else {
      EXPECT_TRUE(renamer.calls.empty());
    }
  }
}

TEST(Utf, RoundTripsAndRefusesMalformedInput) {
  const Text text = u"a年／😀\u0301";
  Text back;
  ASSERT_TRUE(FromUtf8(ToUtf8(text), back));
  EXPECT_EQ(back, text);
  for (const char* bad :
       {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE5\xB9", "\x80", "\xFF"}) {
    EXPECT_FALSE(FromUtf8(bad, back)) << bad;
  }
  EXPECT_TRUE(FromUtf16(std::string("a\0\x34\xD8\x00\xDE", 6), false, back));
  EXPECT_EQ(back, u"a\U0001D200");
  EXPECT_FALSE(FromUtf16(std::string("\x00\xD8", 2), false, back));  // lone surrogate
  EXPECT_FALSE(FromUtf16(std::string("a", 1), false, back));         // odd length
}

}  // namespace
}  // namespace stamp
