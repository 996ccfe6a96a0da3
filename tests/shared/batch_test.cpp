// Failure lists, the report that ends a batch, the decimal writer and the guard on every rename.
#include "core/batch.h"
#include "core/folder_rename.h"

#include <gtest/gtest.h>

#include "core/texts.h"
#include "core/decimal.h"
#include "core/utf.h"

namespace stamp {
namespace {

Text Reason(std::uint32_t code) { return u"reason " + Decimal(code); }

// The report of a batch as its message box shows it.
Text BoxText(const FailureList& failures, SystemReason systemReason, const PathList& fellBack = {},
             TextView heading = {}) {
  return ReportText(BatchReport(failures, systemReason, fellBack, heading));
}

std::vector<Text> Lines(const Text& text) {
  std::vector<Text> lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(u"\r\n", at);
    lines.push_back(text.substr(at, end == Text::npos ? Text::npos : end - at));
    if (end == Text::npos) return lines;
    at = end + 2;
  }
}

TEST(BatchReport, ListsEachPathWithItsReasonOnOneLine) {
  FailureList failures;
  failures.Add(u"C:\\a.txt", 5);
  failures.Add(u"C:\\b.txt", 183);
  failures.Add(u"C:\\c.txt", kReasonSettingsMissing);
  failures.Add(u"C:\\d.txt", kReasonSettingsForbidden);
  failures.Add(u"C:\\e.txt", kReasonNoDate);
  failures.Add(u"C:\\nul[1].txt", kReasonDeviceName);
  EXPECT_EQ(Lines(BoxText(failures, Reason)), (std::vector<Text>{
                                                  texts::kRenameFailed + Text(u"(6 件)"),
                                                  u"",
                                                  u"C:\\a.txt: reason 5",
                                                  u"C:\\b.txt: reason 183",
                                                  Text(u"C:\\c.txt: ") + texts::kSettingsMissing,
                                                  Text(u"C:\\d.txt: ") + texts::kSettingsForbidden,
                                                  Text(u"C:\\e.txt: ") + texts::kNoDate,
                                                  Text(u"C:\\nul[1].txt: ") + texts::kDeviceName,
                                              }));
}

// The report keeps every failure, in order, with its whole path: its window lists them all and
// copies them as "path<TAB>reason" lines; a blank path is shown in quotes in both.
TEST(BatchReport, ListsAndCopiesEveryFailureInOrder) {
  FailureList failures;
  const Text longPath = u"C:\\" + Text(5000, u'a') + u".txt";
  for (unsigned i = 0; i < 10000; ++i) failures.Add(u"C:\\p" + Decimal(i) + u".txt", i % 3);
  failures.Add(longPath, 5);
  failures.Add(u"  ", kReasonNoPath);
  ASSERT_EQ(failures.count(), 10002u);
  const ReportContent content = BatchReport(failures, Reason);
  ASSERT_EQ(content.sections.size(), 1u);
  EXPECT_EQ(content.sections[0].heading, texts::kRenameFailed + Text(u"(10,002 件)"));
  EXPECT_TRUE(content.sections[0].notes.empty());
  EXPECT_EQ(RowCount(content), 10002u);
  const std::vector<Text> lines = Lines(ReportCopy(content));
  ASSERT_EQ(lines.size(), 10004u);
  EXPECT_EQ(lines[0], content.sections[0].heading) << "the heading on a line of its own";
  for (unsigned i = 0; i < 10000; ++i) {
    ASSERT_EQ(lines[1 + i], u"C:\\p" + Decimal(i) + u".txt\treason " + Decimal(i % 3));
  }
  EXPECT_EQ(lines[10001], longPath + u"\treason 5");
  EXPECT_EQ(lines[10002], Text(u"\"  \"\t") + texts::kNoPath);
  EXPECT_EQ(lines.back(), u"") << "every line ends in CRLF";
}

// Each section of a report is its heading, a blank line and its rows; sections and notes are
// parted by a blank line, and a section without rows is its heading alone. The copy gives each
// heading a line of its own before its rows and leaves the notes to the window.
TEST(ReportText, PartsSectionsAndNotesByABlankLine) {
  const ReportContent content{
      {{u"first", {{u"C:\\a", u"why"}, {u"C:\\b", u"why not"}}, {u"note 1"}},
       {u"second", {}, {}},
       {u"", {}, {u"note 2"}}}};
  EXPECT_EQ(Lines(ReportText(content)),
            (std::vector<Text>{u"first", u"", u"C:\\a: why", u"C:\\b: why not", u"", u"note 1", u"",
                               u"second", u"", u"note 2"}));
  EXPECT_EQ(ReportCopy(content), u"first\r\nC:\\a\twhy\r\nC:\\b\twhy not\r\nsecond\r\n");
}

// A path too wide for its column keeps its start and its end, whichever limit binds; a
// surrogate pair at either cut is kept whole or left out whole.
TEST(ShortenedInMiddle, KeepsTheStartAndTheEndOfWhatIsTooWide) {
  const auto atMost = [](std::size_t n) { return [n](TextView t) { return t.size() <= n; }; };
  const struct {
    const char* what;
    Text text;
    std::size_t maxChars, fitChars;
    Text expected;
  } cases[] = {
      {"fits", u"C:\\abc", 100, 100, u"C:\\abc"},
      {"too wide", u"C:\\abcdefghij.txt", 100, 9, u"C:\\a….txt"},
      {"too many characters", u"C:\\abcdefghij.txt", 6, 100, u"C:\\…xt"},
      {"exactly fits", u"abcdef", 6, 6, u"abcdef"},
      {"nothing fits but the mark", u"abcdef", 100, 1, u"…"},
      {"pair at the head's end", u"ab\U0001F600cdefgh", 100, 6, u"ab…fgh"},
      {"pair at the tail's start", u"abcdefg\U0001F600h", 100, 6, u"abc…h"},
      {"empty", u"", 0, 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShortenedInMiddle(c.text, c.maxChars, atMost(c.fitChars)), c.expected);
  }
}

// The count reads as the progress does (25,385), and a take-back's report has its own heading.
TEST(BatchReport, EndsWithThePathsAClosedWindowLeftUnchanged) {
  const Text left = Text(texts::kLeftByCloseBefore) + u"25,385" + texts::kLeftByCloseAfter;
  FailureList closedOnly;
  closedOnly.LeaveUnchanged(25385);
  EXPECT_FALSE(closedOnly.empty());
  EXPECT_EQ(BoxText(closedOnly, Reason), left);
  FailureList both;
  both.Add(u"C:\\a.txt", 5);
  both.LeaveUnchanged(25385);
  EXPECT_EQ(Lines(BoxText(both, Reason)),
            (std::vector<Text>{texts::kRenameFailed, u"", u"C:\\a.txt: reason 5", u"", left}));
  EXPECT_EQ(Lines(BoxText(both, Reason, {}, texts::kTakeBackFailed))[0], texts::kTakeBackFailed);
}

// The files stamped with their modification time come under their own heading after the paths
// left unchanged (and the count a close left), or alone, every one of them with what it was
// stamped with; a report of them alone only informs. A heading over two rows or more carries
// their count, over one it does not; the copy keeps both headings.
TEST(BatchReport, ListsTheFilesThatFellBackApart) {
  PathList two;
  two.Add(u"C:\\photos\\scan.jpg", u"when 1");
  two.Add(u"C:\\photos\\notes.txt", u"when 2");
  const Text twoHeading = texts::kFellBack + Text(u"(2 件)");
  EXPECT_EQ(Lines(BoxText({}, Reason, two)),
            (std::vector<Text>{twoHeading, u"", u"C:\\photos\\scan.jpg: when 1",
                               u"C:\\photos\\notes.txt: when 2"}));
  EXPECT_FALSE(BatchReport({}, Reason, two).failed);
  FailureList failed;
  failed.Add(u"C:\\photos\\held.jpg", 32);
  failed.LeaveUnchanged(3);
  EXPECT_TRUE(BatchReport(failed, Reason, two).failed);
  EXPECT_EQ(Lines(BoxText(failed, Reason, two)),
            (std::vector<Text>{texts::kRenameFailed, u"", u"C:\\photos\\held.jpg: reason 32", u"",
                               Text(texts::kLeftByCloseBefore) + u"3" + texts::kLeftByCloseAfter,
                               u"", twoHeading, u"", u"C:\\photos\\scan.jpg: when 1",
                               u"C:\\photos\\notes.txt: when 2"}));
  EXPECT_EQ(ReportCopy(BatchReport(failed, Reason, two)),
            Text(texts::kRenameFailed) + u"\r\nC:\\photos\\held.jpg\treason 32\r\n" + twoHeading +
                u"\r\nC:\\photos\\scan.jpg\twhen 1\r\nC:\\photos\\notes.txt\twhen 2\r\n");

  PathList many;
  for (unsigned i = 0; i < 3000; ++i) many.Add(u"C:\\p" + Decimal(i) + u".jpg", u"when");
  const ReportContent content = BatchReport({}, Reason, many);
  ASSERT_EQ(content.sections.size(), 1u);
  EXPECT_EQ(content.sections[0].heading, texts::kFellBack + Text(u"(3,000 件)"));
  ASSERT_EQ(content.sections[0].rows.size(), 3000u);
  EXPECT_EQ(content.sections[0].rows.back().path, u"C:\\p2999.jpg");

  // A take-back's heading is counted as the batch's is.
  FailureList twoFailed;
  twoFailed.Add(u"C:\\a.txt", 5);
  twoFailed.Add(u"C:\\b.txt", 5);
  EXPECT_EQ(BatchReport(twoFailed, Reason, {}, texts::kTakeBackFailed).sections[0].heading,
            texts::kTakeBackFailed + Text(u"(2 件)"));
}

TEST(ProgressText, CountsInGroupsOfThree) {
  EXPECT_EQ(ProgressText(0, 1), Text(u"0") + texts::kProgressOf + u"1" + texts::kProgressUnit);
  EXPECT_EQ(ProgressText(123, 5000), u"123 / 5,000 件");
  EXPECT_EQ(ProgressText(99999, 100000), u"99,999 / 100,000 件");
  EXPECT_EQ(GroupedDecimal(999), u"999");
  EXPECT_EQ(GroupedDecimal(1000000), u"1,000,000");
  EXPECT_EQ(GroupedDecimal(18446744073709551615ull), u"18,446,744,073,709,551,615");
}

// The first path that meets a problem is shown in its box and makes no report alone; the report
// of the batch then lists it in its place among the later ones.
TEST(Batch, ShowsEachProblemOnceAndListsEveryPathThatMetIt) {
  Batch batch;
  EXPECT_TRUE(batch.allDone());
  EXPECT_TRUE(batch.MeetsFirst(u"a", kReasonSettingsMissing));
  EXPECT_FALSE(batch.allDone());
  EXPECT_TRUE(batch.failures.empty()) << "its box said it all";
  EXPECT_FALSE(batch.MeetsFirst(u"b", kReasonSettingsMissing));
  EXPECT_FALSE(batch.failures.empty());
  EXPECT_TRUE(batch.MeetsFirst(u"c", kReasonSettingsForbidden));  // another problem
  EXPECT_FALSE(batch.MeetsFirst(u"d", kReasonSettingsMissing));
  ASSERT_EQ(batch.failures.count(), 4u);
  const std::vector<Failure>& listed = batch.failures.listed();
  EXPECT_EQ((std::vector<Text>{listed[0].path, listed[1].path, listed[2].path, listed[3].path}),
            (std::vector<Text>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(listed[2].code, kReasonSettingsForbidden);
  EXPECT_EQ(listed[3].code, kReasonSettingsMissing);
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
