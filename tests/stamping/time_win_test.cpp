// Date-times from the system: file times in the local time of their own date, and the clock.
// The suite runs in Europe/Berlin, a zone with daylight saving.
#include "win/time_win.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../shared/clock_win.h"
#include "core/utf.h"

namespace stamp {
namespace {

FILETIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
             ULONGLONG extraTicks = 0) {
  const SYSTEMTIME t{year, month, 0, day, hour, minute, second, 0};
  FILETIME f;
  SystemTimeToFileTime(&t, &f);
  ULARGE_INTEGER v{{f.dwLowDateTime, f.dwHighDateTime}};
  v.QuadPart += extraTicks;
  return {v.LowPart, v.HighPart};
}

TEST(LocalTimeOf, UsesTheOffsetInForceOnThatDate) {
  TIME_ZONE_INFORMATION zone;
  GetTimeZoneInformation(&zone);
  ASSERT_EQ(zone.Bias, -60) << "the suite runs with TZ=Europe/Berlin";
  struct Case {
    FILETIME utc;
    DateTime local;
  } cases[] = {
      {Utc(2003, 3, 14, 15, 42, 8), {2003, 3, 14, 16, 42, 8}},  // winter: UTC+1
      {Utc(2003, 7, 14, 12, 0, 0), {2003, 7, 14, 14, 0, 0}},    // summer: UTC+2
      {Utc(2021, 3, 28, 0, 59, 59), {2021, 3, 28, 1, 59, 59}},  // just before the change
      {Utc(2021, 3, 28, 1, 0, 0), {2021, 3, 28, 3, 0, 0}},      // just after it
      {Utc(2003, 12, 31, 23, 30, 0), {2004, 1, 1, 0, 30, 0}},   // into the next year
      // The fraction of a second is dropped, never rounded up.
      {Utc(2003, 3, 14, 15, 42, 8, 9'999'999), {2003, 3, 14, 16, 42, 8}},
  };
  for (const Case& c : cases) {
    const Read<DateTime> read = LocalTimeOf(c.utc);
    ASSERT_EQ(read.error, 0u);
    const DateTime& t = read.value;
    EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::array{c.local.year, c.local.month, c.local.day, c.local.hour, c.local.minute,
                          c.local.second}));
  }
  EXPECT_NE(LocalTimeOf({0xFFFFFFFF, 0xFFFFFFFF}).error, 0u);
}

TEST(Now, IsTheLocalClock) {
  // Bounds read around the call: whatever second, day or year the call falls in, it is one of
  // theirs.
  const SYSTEMTIME before = testing_win::UtcNow();
  const DateTime now = Now();
  const SYSTEMTIME after = testing_win::UtcNow();
  const auto same = [&](const DateTime& t) {
    return std::array{t.year, t.month, t.day, t.hour, t.minute, t.second} ==
           std::array{now.year, now.month, now.day, now.hour, now.minute, now.second};
  };
  const std::vector<DateTime> seconds = testing_win::LocalSecondsBetween(before, after);
  ASSERT_FALSE(seconds.empty());
  EXPECT_TRUE(std::any_of(seconds.begin(), seconds.end(), same))
      << ToUtf8(WriteDate(now, u"yyyy-mm-dd hh:nn:ss"));
}

}  // namespace
}  // namespace stamp
