// Date-times from the system: file times in the local time of their own date, and the clock.
// The suite runs in Europe/Berlin, a zone with daylight saving.
#include "stamping/time_win.h"

#include <gtest/gtest.h>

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
  SYSTEMTIME before;
  GetLocalTime(&before);
  const DateTime now = Now();
  EXPECT_EQ(now.year, before.wYear);
  EXPECT_EQ(now.month, before.wMonth);
  EXPECT_LE(std::abs((now.hour * 60 + now.minute) - (before.wHour * 60 + before.wMinute)), 1);
}

}  // namespace
}  // namespace stamp
