// Local time for a date uses that year's rules of the time zone, not today's offset: a summer
// file keeps its summer hour when it is stamped in winter.
#include "time_win.h"

#include <iterator>

namespace stamp {
namespace {

DateTime FromSystemTime(const SYSTEMTIME& t) {
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

// The zone's rules for a year, kept for a moment: reading them costs more than a rename under
// Wine, and a drop of many files asks for the same few years again and again. A change of the
// system's zone counts from the next moment on.
bool ZoneForYear(WORD year, TIME_ZONE_INFORMATION& zone) {
  constexpr ULONGLONG kKeptMs = 2000;
  struct Kept {
    WORD year;
    TIME_ZONE_INFORMATION zone;
  };
  static Kept kept[8];
  static std::size_t count = 0;
  static ULONGLONG readAt = 0;
  const ULONGLONG now = GetTickCount64();
  if (now - readAt > kKeptMs) count = 0, readAt = now;
  for (std::size_t i = 0; i < count; ++i) {
    if (kept[i].year == year) return zone = kept[i].zone, true;
  }
  if (!GetTimeZoneInformationForYear(year, nullptr, &zone)) return false;
  if (count < std::size(kept)) kept[count++] = {year, zone};
  return true;
}

}  // namespace

Read<DateTime> LocalTimeOf(const FILETIME& time) {
  SYSTEMTIME utc;
  SYSTEMTIME local;
  TIME_ZONE_INFORMATION zone;
  if (!FileTimeToSystemTime(&time, &utc)) return {GetLastError(), {}};
  if (!ZoneForYear(utc.wYear, zone) || !SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)) {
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
