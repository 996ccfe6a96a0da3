// Local time for a date uses that year's rules of the time zone, not today's offset: a summer
// file keeps its summer hour when it is stamped in winter.
#include "time_win.h"

namespace stamp {
namespace {

DateTime FromSystemTime(const SYSTEMTIME& t) {
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace

Read<DateTime> LocalTimeOf(const FILETIME& time) {
  SYSTEMTIME utc;
  SYSTEMTIME local;
  TIME_ZONE_INFORMATION zone;
  if (!FileTimeToSystemTime(&time, &utc)) return {GetLastError(), {}};
  if (!GetTimeZoneInformationForYear(utc.wYear, nullptr, &zone) ||
      !SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)) {
    return {GetLastError(), {}};
  }
  return {0, FromSystemTime(local)};
}

DateTime Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return FromSystemTime(t);
}

}  // namespace stamp
