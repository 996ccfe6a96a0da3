// What a process has cost, read where the system counts it. On Windows that is the process's
// own accounting (GetProcessTimes, GetProcessMemoryInfo). Under Wine a Windows process is a Unix
// process, and Wine answers GetProcessTimes of another process with the caller's own times, so
// the counts are read from the Linux kernel instead: /proc/PID/stat (user + system time, the
// threads that ended included) and /proc/PID/status (VmHWM, the peak resident size), through
// Wine's drive of the Unix root. The Unix process is found by its command line, which Wine sets
// to the Windows one split into its arguments, among the processes of this Wine prefix.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace bench {

struct Counts {
  double cpuSeconds = 0;    // user + system, since the process started
  double peakResident = 0;  // bytes
  double resident = 0;      // bytes, now
};

// True under Wine.
bool UnderWine();

// One process as the kernel counts it.
class Counted {
 public:
  // The process started with commandLine (as given to CreateProcessW), whose handle is process.
  // Under Wine its Unix process is looked for until timeoutMs has passed; nullopt when none (or
  // more than one) is found.
  static std::optional<Counted> Find(HANDLE process, const std::wstring& commandLine,
                                     DWORD timeoutMs);
  // This Wine prefix's wineserver, which works for every process of it; nullopt on Windows.
  static std::optional<Counted> WineServer();

  // nullopt when the process can no longer be read (it ended).
  std::optional<Counts> Read() const;
  // Starts the peak resident size again from the resident size now (under Wine by writing 5 to
  // /proc/PID/clear_refs), so that the next Read gives the peak since; false where the system
  // cannot (Windows keeps a process's peak working set for its life).
  bool ResetPeak() const;
  // The Unix process id under Wine, 0 on Windows.
  unsigned long unixPid() const { return unixPid_; }

 private:
  HANDLE process_ = nullptr;
  unsigned long unixPid_ = 0;
};

// The calibration of these counts: a process that spins a known CPU time in a thread that
// ends before the counts are read must be counted that time, and one that spins nothing about
// nothing. spinExe is bench_spin.exe.
struct Calibration {
  double spunSeconds = 0;    // what the target's own thread counted
  double readSeconds = 0;    // what the counts read of the target over the same span
  double idleSeconds = 0;    // read of the target that spun nothing
  double serverSeconds = 0;  // the wineserver's over both
  bool met = false;
  std::string failure;  // why it could not be measured, empty when it was
};
constexpr double kSpinSeconds = 1.0;
constexpr double kCalibrationTolerance = 0.05;
// Idle within this much: a few of /proc's 10 ms ticks.
constexpr double kIdleToleranceSeconds = 0.03;
Calibration Calibrate(const std::wstring& spinExe);
// The calibration's rows, and its verdict as the report's GOAL lines word it.
void PrintCalibration(const Calibration& c);

}  // namespace bench
