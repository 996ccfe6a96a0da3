// The clock as the tests see it: a program that reads the clock (Kestrin) is checked against the
// local date-times of every second between two readings taken around it. The readings are in
// UTC, and each second is turned into local time on its own, so that a run across midnight, a
// month or year end, or a change of daylight saving (when the local clock goes back an hour)
// still finds the second the program saw.
#pragma once

#include <windows.h>

#include <vector>

#include "stamps/stamp.h"

namespace stamp::testing_win {

inline SYSTEMTIME UtcNow() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return now;
}

// The same instant moved by a number of seconds.
inline SYSTEMTIME UtcPlus(const SYSTEMTIME& utc, long long seconds) {
  FILETIME f;
  SystemTimeToFileTime(&utc, &f);
  ULARGE_INTEGER t{{f.dwLowDateTime, f.dwHighDateTime}};
  t.QuadPart = static_cast<ULONGLONG>(static_cast<long long>(t.QuadPart) + seconds * 10000000);
  f = {t.LowPart, t.HighPart};
  SYSTEMTIME moved;
  FileTimeToSystemTime(&f, &moved);
  return moved;
}

// The local date-times of the seconds from one UTC reading to another, a second either side.
inline std::vector<DateTime> LocalSecondsBetween(const SYSTEMTIME& utcFrom,
                                                 const SYSTEMTIME& utcTo) {
  FILETIME a, b;
  SystemTimeToFileTime(&utcFrom, &a);
  SystemTimeToFileTime(&utcTo, &b);
  const auto seconds = [](FILETIME f) {
    return static_cast<long long>(
        ((static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 10000000);
  };
  std::vector<DateTime> local;
  for (long long s = -1; s <= seconds(b) - seconds(a) + 1; ++s) {
    const SYSTEMTIME utc = UtcPlus(utcFrom, s);
    SYSTEMTIME t;
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &t)) continue;
    local.push_back({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond});
  }
  return local;
}

// Those seconds written in a date pattern, as a stamp of that time would hold them.
inline std::vector<Text> LocalStampsBetween(const SYSTEMTIME& utcFrom, const SYSTEMTIME& utcTo,
                                            TextView pattern) {
  std::vector<Text> stamps;
  for (const DateTime& t : LocalSecondsBetween(utcFrom, utcTo)) {
    stamps.push_back(WriteDate(t, pattern));
  }
  return stamps;
}

}  // namespace stamp::testing_win
