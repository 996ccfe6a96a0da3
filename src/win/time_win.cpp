// Local time for a date uses that year's rules of the time zone, not today's offset: a summer
// file keeps its summer hour when it is stamped in winter.
#include "win/time_win.h"

#include <iterator>

#include "win/thread_values_win.h"

namespace stamp {
namespace {

DateTime FromSystemTime(const SYSTEMTIME& t) {
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

// The zone's rules for a year, kept for a moment: reading them costs more than a rename under
// Wine, and a drop of many files asks for the same few years again and again. A change of the
// system's zone counts from the next moment on. The last two conversions are kept as long: a
// batch's paths mostly fall in one second (files written together), a video's header time
// alternates with its file's modification time, and a conversion costs several of the system's
// time computations.
class Zone {
 public:
  // time's second in local time; false when the system cannot convert it.
  bool Local(const FILETIME& time, DateTime& local) {
    const ULONGLONG now = GetTickCount64();
    if (now - readAt_ > kKeptMs) count_ = 0, readAt_ = now, converted_[0] = converted_[1] = false;
    const ULONGLONG second =
        ((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / kPerSecond;
    for (std::size_t i = 0; i < 2; ++i) {
      if (converted_[i] && second == second_[i]) return local = local_[i], true;
    }
    SYSTEMTIME utc;
    SYSTEMTIME converted;
    TIME_ZONE_INFORMATION zone;
    if (!FileTimeToSystemTime(&time, &utc) || !ForYear(utc.wYear, zone) ||
        !SystemTimeToTzSpecificLocalTime(&zone, &utc, &converted)) {
      return false;
    }
    // The older of the two gives way.
    newer_ ^= 1;
    local_[newer_] = local = FromSystemTime(converted);
    second_[newer_] = second;
    converted_[newer_] = true;
    return true;
  }

 private:
  static constexpr ULONGLONG kKeptMs = 2000;
  static constexpr ULONGLONG kPerSecond = 10000000;  // file-time units

  bool ForYear(WORD year, TIME_ZONE_INFORMATION& zone) {
    for (std::size_t i = 0; i < count_; ++i) {
      if (kept_[i].year == year) return zone = kept_[i].zone, true;
    }
    if (!GetTimeZoneInformationForYear(year, nullptr, &zone)) return false;
    if (count_ < std::size(kept_)) kept_[count_++] = {year, zone};
    return true;
  }

  struct Kept {
    WORD year;
    TIME_ZONE_INFORMATION zone;
  };
  Kept kept_[8];
  std::size_t count_ = 0;
  ULONGLONG readAt_ = 0;
  bool converted_[2] = {false, false};
  ULONGLONG second_[2] = {0, 0};
  DateTime local_[2]{};
  std::size_t newer_ = 0;
};

// One a thread: the window's and a batch's may both ask.
PerThread<Zone> zones;

}  // namespace

Read<DateTime> LocalTimeOf(const FILETIME& time) {
  DateTime local;
  if (!zones.Get().Local(time, local)) return {GetLastError(), {}};
  return {0, local};
}

// The clock in the rule in force now, which the system keeps at hand: no zone's rules are read,
// which would cost a start of Kestrin more than its rename.
DateTime Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return FromSystemTime(t);
}

}  // namespace stamp
