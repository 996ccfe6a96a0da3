// Memory across repeated drops: each target's peak resident size in each of a few drops of one
// size, the kernel's peak started again before each, what stays resident after them, and where
// its resident pages lie after the last.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_win.h"

namespace bench {

namespace {

// A peak within this share of the first drop's counts as no growth.
constexpr double kGrowthGoal = 0.01;
// The peak of a drop against the baseline's in the same drop.
constexpr double kPeakGoal = 1.15;

double Mib(double bytes) { return bytes / (1024.0 * 1024.0); }

// The resident kB of each kind of mapping in /proc/PID/smaps: the images (exe, dll and so files,
// Wine's own included), other files, the Unix heap, the Unix stack, and anonymous memory (the
// Windows heaps and the threads' stacks, which Wine maps without a name), with its largest
// regions.
struct Where {
  bool read = false;
  double images = 0, files = 0, heap = 0, stack = 0, anonymous = 0;
  std::vector<double> regions;
  double total() const { return images + files + heap + stack + anonymous; }
};

Where ReadWhere(unsigned long pid) {
  Where where;
  wchar_t path[64];
  std::swprintf(path, 64, L"Z:\\proc\\%lu\\smaps", pid);
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return where;
  std::string text;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  where.read = true;
  std::string kind;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 4, "Rss:") == 0) {
      const double kb = std::strtod(line.c_str() + 4, nullptr);
      if (kind == "image") where.images += kb;
      if (kind == "file") where.files += kb;
      if (kind == "heap") where.heap += kb;
      if (kind == "stack") where.stack += kb;
      if (kind == "anon") where.anonymous += kb, where.regions.push_back(kb);
      continue;
    }
    // A mapping's header: "start-end perms offset dev inode [pathname]"; its fields have no ':'
    // of a field's name after the first word.
    const std::size_t dash = line.find('-');
    const std::size_t space = line.find(' ');
    if (dash == std::string::npos || space == std::string::npos || dash > space) continue;
    std::size_t field = space;
    for (int i = 0; i < 4 && field != std::string::npos; ++i) field = line.find(' ', field + 1);
    const std::size_t named =
        field == std::string::npos ? std::string::npos : line.find_first_not_of(' ', field);
    const std::string mapped = named == std::string::npos ? "" : line.substr(named);
    const auto endsWith = [&](const char* e) {
      const std::size_t n = std::strlen(e);
      return mapped.size() >= n && mapped.compare(mapped.size() - n, n, e) == 0;
    };
    if (mapped.empty()) {
      kind = "anon";
    } else if (mapped == "[heap]") {
      kind = "heap";
    } else if (mapped == "[stack]") {
      kind = "stack";
    } else if (mapped[0] == '[') {
      kind = "other";
    } else if (endsWith(".dll") || endsWith(".exe") || endsWith(".so") ||
               mapped.find(".so.") != std::string::npos || endsWith("-preloader") ||
               endsWith("/wine64") || endsWith("/wine")) {
      kind = "image";
    } else {
      kind = "file";
    }
  }
  std::sort(where.regions.rbegin(), where.regions.rend());
  return where;
}

void PrintWhere(const std::string& name, const char* when, const Where& where) {
  if (!where.read) return;
  std::printf(
      "  %-12s %-5s images %6.1f  files %5.1f  unix heap %5.1f  unix stack %4.2f  anonymous "
      "%6.1f MiB (largest regions:",
      name.c_str(), when, where.images / 1024, where.files / 1024, where.heap / 1024,
      where.stack / 1024, where.anonymous / 1024);
  for (std::size_t i = 0; i < where.regions.size() && i < 4; ++i) {
    std::printf(" %.1f", where.regions[i] / 1024);
  }
  std::printf(")\n");
}

// Reads a target's smaps every 50 ms while a drop runs and keeps the reading of most resident
// pages: where its peak lies, to within what changes in 50 ms (the kernel keeps no split of the
// peak itself; VmHWM is printed beside it).
class PeakWhere {
 public:
  explicit PeakWhere(unsigned long pid)
      : pid_(pid),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        thread_(stop_ ? CreateThread(nullptr, 0, Run, this, 0, nullptr) : nullptr) {}
  ~PeakWhere() { Stop(); }
  PeakWhere(const PeakWhere&) = delete;
  PeakWhere& operator=(const PeakWhere&) = delete;

  const Where& Stop() {
    if (thread_) {
      SetEvent(stop_);
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    if (stop_) CloseHandle(stop_), stop_ = nullptr;
    return most_;
  }

 private:
  static DWORD WINAPI Run(void* state) {
    auto& self = *static_cast<PeakWhere*>(state);
    do {
      Where now = ReadWhere(self.pid_);
      if (now.read && now.total() > self.most_.total()) self.most_ = std::move(now);
    } while (WaitForSingleObject(self.stop_, 50) == WAIT_TIMEOUT);
    return 0;
  }

  unsigned long pid_;
  HANDLE stop_;
  HANDLE thread_;
  Where most_;
};

struct Repeated {
  std::string name;
  double idle = 0;    // resident once started, before any drop
  double before = 0;  // resident before the first of the drops
  std::vector<double> peaks, after;
  Where atPeak;  // of the last drop, sampled
};

Repeated Measure(const char* name, const Running& running, const Layout& layout, bool stamping) {
  Repeated r;
  r.name = name;
  r.idle = running.idleResident;
  r.before = CountsOf(running).resident;
  for (int i = 0; i < kRepeatedDrops; ++i) {
    if (!running.counted || !running.counted->ResetPeak()) Fail("cannot start a peak again");
    if (i + 1 < kRepeatedDrops) {
      DropOnce(running, layout, stamping);
    } else {
      PeakWhere sampled(running.counted->unixPid());
      DropOnce(running, layout, stamping);
      r.atPeak = sampled.Stop();
    }
    const Counts counts = CountsOf(running);
    r.peaks.push_back(counts.peakResident);
    r.after.push_back(counts.resident);
  }
  return r;
}

}  // namespace

void ReportRepeatedDrops(const Bench& bench, Started& started, const Size& size) {
  if (!UnderWine()) return;
  std::printf("measuring %d repeated drops of %zu files for memory...\n", kRepeatedDrops, size.n);
  std::fflush(stdout);
  wchar_t set[16];
  std::swprintf(set, 16, L"n%06zu", size.n);
  const Layout layout = MakeLayout(bench.root, set, bench.stamp, size.n);
  const Repeated on = Measure("base stamp", started.baseOn, layout, true);
  const Repeated off = Measure("base strip", started.baseOff, layout, false);
  std::vector<Repeated> programs;
  for (std::size_t i = 0; i < bench.programs.size(); ++i) {
    const std::string name(bench.programs[i].name.begin(), bench.programs[i].name.end());
    programs.push_back(
        Measure(name.c_str(), started.programs[i], layout, bench.programs[i].stamps));
  }
  std::printf(
      "\nMemory across %d drops of %zu paths on each target, after its timed drops: the peak\n"
      "resident size of each drop (VmHWM, started again before each by writing 5 to\n"
      "/proc/PID/clear_refs), the resident size (VmRSS) before the first and after the last,\n"
      "and what stays a path: (after the last - before the first) / N; kept = what stays a path\n"
      "of the last drop since the target was started and idle, beyond the baseline's (after the\n"
      "last - idle, over N; the baseline's subtracted): for a program, its take-back record of\n"
      "the last batch and anything else it keeps. Goals: each later drop's peak within %.0f %%\n"
      "of the first's; the first's within %.2fx the baseline's.\n\n",
      kRepeatedDrops, size.n, kGrowthGoal * 100, kPeakGoal);
  std::printf("  %-12s %-34s %7s %7s %7s %7s %7s %7s\n", "target", "peak MiB by drop", "idle",
              "before", "after", "B/path", "kept", "ratio");
  const auto row = [&](const Repeated& r, const Repeated* base) {
    char peaks[64] = "";
    std::size_t used = 0;
    for (double peak : r.peaks) {
      used += std::snprintf(peaks + used, sizeof(peaks) - used, "%.1f ", Mib(peak));
    }
    const double stays = (r.after.back() - r.before) / static_cast<double>(size.n);
    char ratio[16] = "";
    if (base) std::snprintf(ratio, sizeof(ratio), "%.3f", r.peaks.front() / base->peaks.front());
    char kept[16] = "";
    if (base) {
      const double n = static_cast<double>(size.n);
      std::snprintf(kept, sizeof(kept), "%+.1f",
                    (r.after.back() - r.idle) / n - (base->after.back() - base->idle) / n);
    }
    std::printf("  %-12s %-34s %7.1f %7.1f %7.1f %+7.1f %7s %7s\n", r.name.c_str(), peaks,
                Mib(r.idle), Mib(r.before), Mib(r.after.back()), stays, kept, ratio);
    if (!base) return;
    const double second = r.peaks[1] / r.peaks[0], last = r.peaks.back() / r.peaks[0];
    AddGoal(second <= 1 + kGrowthGoal && last <= 1 + kGrowthGoal,
            "no growth across drops of %zu paths, %s: 2nd drop's peak %.4f, %dth %.4f of the "
            "first's (<= %.2f)",
            size.n, r.name.c_str(), second, kRepeatedDrops, last, 1 + kGrowthGoal);
    AddGoal(r.peaks.front() / base->peaks.front() <= kPeakGoal,
            "peak resident size of a drop of %zu paths, %s within %.2fx the baseline's: %.3f",
            size.n, r.name.c_str(), kPeakGoal, r.peaks.front() / base->peaks.front());
  };
  row(on, nullptr);
  row(off, nullptr);
  for (std::size_t i = 0; i < programs.size(); ++i) {
    row(programs[i], bench.programs[i].stamps ? &on : &off);
  }
  std::printf(
      "\nWhere each target's resident pages lie (/proc/PID/smaps) at the last drop's peak (the\n"
      "reading of most pages, one every 50 ms while it ran; its VmHWM above) and after it:\n");
  const auto where = [](const Repeated& r, const Running& running) {
    PrintWhere(r.name, "peak", r.atPeak);
    PrintWhere(r.name, "after", ReadWhere(running.counted->unixPid()));
  };
  where(on, started.baseOn);
  where(off, started.baseOff);
  for (std::size_t i = 0; i < programs.size(); ++i) where(programs[i], started.programs[i]);
}

}  // namespace bench
