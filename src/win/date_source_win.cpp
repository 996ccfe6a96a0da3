// The dates a batch's date source takes: the latest capture time that counts, and the item's
// modification time in local time.
#include "win/date_source_win.h"

#include <windows.h>

#include "win/time_win.h"

namespace stamp {

namespace {

constexpr std::uint64_t kDay = 24ull * 60 * 60 * 10'000'000;

}  // namespace

const CaptureLimits& BatchDates::Limits() {
  if (!limits_) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    CaptureLimits limits;
    limits.latestUtcFileTime =
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) + kDay;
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
