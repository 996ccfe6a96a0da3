// The dates a batch's date source takes: the latest capture time that counts, and the item's
// modification time in local time.
#include "win/date_source_win.h"

#include <windows.h>

#include <algorithm>

#include "win/time_win.h"

namespace stamp {

namespace {

constexpr std::uint64_t kHour = 60ull * 60 * 10'000'000;
constexpr std::uint64_t kDay = 24 * kHour;

// The furthest the world's zones lie from UTC: 14 hours east, 12 west.
constexpr std::uint64_t kEastmost = 14 * kHour;
constexpr std::uint64_t kWestmost = 12 * kHour;

std::uint64_t Tomorrow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) + kDay;
}

// A file time's fields in UTC, through the system's own conversion: the capture reader's would
// bring the whole reader into the programs that stamp other dates.
bool UtcFieldsOf(std::uint64_t ticks, DateTime& fields) {
  const FILETIME time = FileTimeOf(ticks);
  SYSTEMTIME t;
  if (!FileTimeToSystemTime(&time, &t)) return false;
  fields = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  return true;
}

// As the capture reader compares wall clocks: field by field.
bool Later(const DateTime& a, const DateTime& b) {
  const int fa[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int fb[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  return std::lexicographical_compare(fb, fb + 6, fa, fa + 6);
}

}  // namespace

const CaptureLimits& BatchDates::WithoutZone() {
  if (!withoutZone_) {
    const std::uint64_t tomorrow = Tomorrow();
    CaptureLimits limits;
    limits.latestUtcFileTime = tomorrow;
    if (!UtcFieldsOf(tomorrow + kEastmost, limits.latestWallClock) ||
        !UtcFieldsOf(tomorrow - kDay - kWestmost, westNow_)) {
      // Where the clock cannot be told apart so, the zone's limits themselves, kept as read.
      limits = Limits();
      westNow_ = {9999, 12, 31, 23, 59, 59};
    }
    withoutZone_ = limits;
  }
  return *withoutZone_;
}

// The limits without the zone take every time the zone's limits take and, besides, only wall
// clocks later than the clock's time now in the zone furthest west (the zone's latest wall clock
// is tomorrow's, or now's where the system cannot convert it): a time read that is none of those
// is the one the zone's limits would have chosen, the best a file holds among those that count.
bool BatchDates::ReadWithout(const CaptureTime& taken) {
  return taken.kind != CaptureTime::Kind::kWallClock || !Later(taken.wallClock, westNow_);
}

const CaptureLimits& BatchDates::Limits() {
  if (!limits_) {
    CaptureLimits limits;
    limits.latestUtcFileTime = withoutZone_ ? withoutZone_->latestUtcFileTime : Tomorrow();
    const FILETIME tomorrow{static_cast<DWORD>(limits.latestUtcFileTime),
                            static_cast<DWORD>(limits.latestUtcFileTime >> 32)};
    const Read<DateTime> local = LocalTimeOf(tomorrow);
    limits.latestWallClock = local.error == 0 ? local.value : Now();
    limits_ = limits;
  }
  return *limits_;
}

Read<DateTime> ModifiedTimeOf(const ItemFacts& facts) {
  return LocalTimeOf(FileTimeOf(facts.lastWrite));
}

}  // namespace stamp
