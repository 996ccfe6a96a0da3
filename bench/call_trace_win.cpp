// System calls per path on the drop route: ntdll's calls of a drop, traced by Wine's relay in
// each target alone, started for it. One process takes three drops of whole folders: the first
// takes up what a target loads or reads once, the other two differ only in their number of paths.
#include <cstdio>
#include <cstring>
#include <map>

#include "bench_win.h"

namespace bench {

// Those that reach a file, a folder or a name, and the closing of any handle.
const char* const kTracedCalls[] = {"NtCreateFile",
                                    "NtOpenFile",
                                    "NtQueryAttributesFile",
                                    "NtQueryFullAttributesFile",
                                    "NtQueryInformationFile",
                                    "NtSetInformationFile",
                                    "NtQueryDirectoryFile",
                                    "NtQueryVolumeInformationFile",
                                    "NtReadFile",
                                    "NtWriteFile",
                                    "NtFlushBuffersFile",
                                    "NtFsControlFile",
                                    "NtDeviceIoControlFile",
                                    "NtCreateSection",
                                    "NtClose"};
const std::size_t kTracedCallCount = std::size(kTracedCalls);

namespace {

using CallCounts = std::map<std::string, double>;

// Wine writes the trace to the standard error it started this program with, which
// scripts/bench.sh sends to ROOT\work\trace.log; each line starts with its process's id.
class Trace {
 public:
  explicit Trace(const std::wstring& path)
      : file_(CreateFileW(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (file_ == INVALID_HANDLE_VALUE) {
      Fail("no work\\trace.log: scripts/bench.sh sends this program's standard error there");
    }
    SetFilePointer(file_, 0, nullptr, FILE_END);
  }
  ~Trace() { CloseHandle(file_); }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // The traced calls of process pid written since the last time.
  CallCounts Take(DWORD pid) {
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file_, chunk, sizeof(chunk), &got, nullptr) && got > 0) {
      pending_.append(chunk, got);
    }
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "%04lx:", pid);
    const std::string call = "Call ntdll.";
    CallCounts counts;
    std::size_t line = 0;
    for (std::size_t end; (end = pending_.find('\n', line)) != std::string::npos; line = end + 1) {
      if (pending_.compare(line, std::strlen(prefix), prefix) != 0) continue;
      const std::size_t at = pending_.find(call, line);
      if (at == std::string::npos || at > end) continue;
      const std::size_t name = at + call.size();
      const std::size_t paren = pending_.find('(', name);
      if (paren < end) counts[pending_.substr(name, paren - name)] += 1;
    }
    pending_.erase(0, line);  // a line still being written waits for the next time
    return counts;
  }

 private:
  HANDLE file_;
  std::string pending_;
};

// Wine reads the calls to trace from the registry when a process starts.
class RelaySettings {
 public:
  RelaySettings() {
    std::wstring calls;
    for (const char* name : kTracedCalls) {
      calls += std::wstring(name, name + std::strlen(name)) + L";";
    }
    if (RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, calls.c_str(),
                        static_cast<DWORD>((calls.size() + 1) * sizeof(wchar_t))) !=
        ERROR_SUCCESS) {
      Fail("cannot set the calls Wine traces");
    }
  }
  ~RelaySettings() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue); }
  RelaySettings(const RelaySettings&) = delete;
  RelaySettings& operator=(const RelaySettings&) = delete;

 private:
  static constexpr const wchar_t* kKey = L"Software\\Wine\\Debug";
  static constexpr const wchar_t* kValue = L"RelayInclude";
};

double Total(const CallCounts& counts) {
  double total = 0;
  for (const auto& [name, count] : counts) total += count;
  return total;
}

// The three drops on a target, from the names it starts from (put back after each).
Calls TraceDrops(const Bench& bench, Trace& trace, const Target& target, const Layout& layout) {
  Running running = Launch(target, L"-all,+pid,+relay");
  const DWORD pid = running.process.Id();
  const auto drop = [&](std::size_t from, std::size_t count) {
    const auto slice = [&](const std::vector<std::wstring>& paths) {
      return std::vector<std::wstring>(paths.begin() + static_cast<std::ptrdiff_t>(from),
                                       paths.begin() + static_cast<std::ptrdiff_t>(from + count));
    };
    const Layout part{slice(layout.plain), slice(layout.stamped)};
    if (target.stamps) {
      const std::wstring earliest = LocalStamp();
      DropAndWait(running, part.plain);
      RenameAll(StampedNames(part.plain, bench.stamp, earliest, LocalStamp()), part.plain);
    } else {
      RenameAll(part.plain, part.stamped);
      DropAndWait(running, part.stamped);
      Verify(part.stamped, part.plain, "a traced removing drop");
    }
    return trace.Take(pid);
  };
  drop(0, kTraceWarmUp);
  const CallCounts fewer = drop(kTraceWarmUp, kTraceFewer);
  const CallCounts more = drop(kTraceWarmUp + kTraceFewer, kTraceMore);
  Close(running);

  Calls calls{target.name, {}, 0, 0};
  for (const auto& [name, count] : more) {
    const auto less = fewer.find(name);
    const double perPath = (count - (less == fewer.end() ? 0 : less->second)) /
                           static_cast<double>(kTraceMore - kTraceFewer);
    if (perPath != 0) calls.perPath.emplace_back(name, perPath);
  }
  for (const auto& [name, count] : calls.perPath) calls.perPathTotal += count;
  calls.perDrop = Total(fewer) - calls.perPathTotal * static_cast<double>(kTraceFewer);
  return calls;
}

}  // namespace

std::vector<Calls> MeasureCalls(const Bench& bench) {
  std::printf("tracing the system calls of drops of %zu and %zu paths...\n", kTraceFewer,
              kTraceMore);
  std::fflush(stdout);
  const Layout layout = MakeLayout(bench.root, L"calls", bench.stamp, kTracedFiles);
  const RelaySettings settings;
  Trace trace(bench.root + L"\\work\\trace.log");
  std::vector<Calls> calls{TraceDrops(bench, trace, bench.baseline, layout)};
  if (calls.front().perPathTotal <= 0) Fail("Wine traced no call of the baseline's renames");
  for (const Target& program : bench.programs) {
    calls.push_back(TraceDrops(bench, trace, program, layout));
  }
  return calls;
}

}  // namespace bench
