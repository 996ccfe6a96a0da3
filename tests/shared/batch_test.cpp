// Failure lists, the report that ends a batch, and the guard on every rename.
#include "shared/batch.h"

#include <gtest/gtest.h>

#include "shared/texts.h"
#include "shared/utf.h"

namespace stamp {
namespace {

Text Reason(std::uint32_t code) { return u"reason " + Decimal(code); }

TEST(FailureReport, ListsEachPathWithItsReason) {
  FailureList failures;
  failures.Add(u"C:\\a.txt", 5);
  failures.Add(u"C:\\b.txt", 183);
  EXPECT_EQ(
      FailureReport(failures, Reason),
      Text(texts::kRenameFailed) + u"\r\n\r\nC:\\a.txt\r\nreason 5\r\n\r\nC:\\b.txt\r\nreason 183");
}

TEST(FailureReport, ListsTwentyThenCountsTheRest) {
  FailureList failures;
  for (int i = 0; i < 1000; ++i) failures.Add(u"p" + Decimal(static_cast<unsigned>(i)), 2);
  EXPECT_EQ(failures.count(), 1000u);
  ASSERT_EQ(failures.listed().size(), kReportedFailures);
  EXPECT_EQ(failures.listed().back().path, u"p19");
  const Text report = FailureReport(failures, Reason);
  EXPECT_NE(report.find(u"p19\r\n"), Text::npos);
  EXPECT_EQ(report.find(u"p20"), Text::npos);
  EXPECT_TRUE(report.ends_with(Text(texts::kMoreFailedBefore) + u"980" + texts::kMoreFailedAfter));
}

class RecordingRenamer final : public Renamer {
 public:
  std::uint32_t Rename(TextView from, TextView to) override {
    calls.push_back({Text(from), Text(to)});
    return 0;
  }
  std::vector<std::pair<Text, Text>> calls;
};

TEST(RenameInFolder, NeverAsksThePlatformToMoveAnItem) {
  RecordingRenamer renamer;
  EXPECT_EQ(RenameInFolder(renamer, u"C:\\old[2001]\\notes.txt", u"C:\\old\\notes.txt"),
            kErrorInvalidName);
  EXPECT_EQ(RenameInFolder(renamer, u"C:\\d\\[x]", u"C:\\d\\"), kErrorInvalidName);
  EXPECT_TRUE(renamer.calls.empty());
  EXPECT_EQ(RenameInFolder(renamer, u"C:\\d\\a.txt", u"C:\\d\\a[1].txt"), 0u);
  ASSERT_EQ(renamer.calls.size(), 1u);
  EXPECT_EQ(renamer.calls[0].second, u"C:\\d\\a[1].txt");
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
