// System calls per path on the drop route: ntdll's calls of a drop, traced by Wine's relay in
// each target alone, started for it. One process takes three drops of whole folders: the first
// takes up what a target loads or reads once, the other two differ only in their number of paths.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Beside them, the work a batch should do once and not a path, counted apart from the system
// calls: heap allocations (the system's own included: MoveFileExW allocates once), reads of the
// wall clock and of the tick count, and time conversions.
const OtherCall kOtherCalls[] = {
    {"ntdll.RtlAllocateHeap", OtherCall::kAllocation},
    {"ntdll.RtlReAllocateHeap", OtherCall::kAllocation},
    {"KERNEL32.GetSystemTimeAsFileTime", OtherCall::kClock},
    {"KERNEL32.GetSystemTimePreciseAsFileTime", OtherCall::kClock},
    {"KERNEL32.GetSystemTime", OtherCall::kClock},
    {"KERNEL32.GetLocalTime", OtherCall::kClock},
    {"KERNEL32.GetTickCount64", OtherCall::kTick},
    {"KERNEL32.GetTickCount", OtherCall::kTick},
    {"KERNEL32.FileTimeToSystemTime", OtherCall::kConversion},
    {"KERNEL32.SystemTimeToFileTime", OtherCall::kConversion},
    {"KERNEL32.FileTimeToLocalFileTime", OtherCall::kConversion},
    {"KERNEL32.SystemTimeToTzSpecificLocalTime", OtherCall::kConversion},
    {"KERNEL32.GetTimeZoneInformationForYear", OtherCall::kConversion},
    {"KERNEL32.GetTimeZoneInformation", OtherCall::kConversion}};
const std::size_t kOtherCallCount = std::size(kOtherCalls);

std::optional<OtherCall::Kind> OtherKindOf(const std::string& name) {
  for (const OtherCall& other : kOtherCalls) {
    if (name == other.name) return other.kind;
  }
  return std::nullopt;
}

namespace {

using CallCounts = std::map<std::string, double>;

struct Taken {
  CallCounts counts;
  double readBytes = 0;  // what its NtReadFile calls asked, each capped at capBytes
};

// The argument at index of a traced call's line, in the hex Wine prints it in; 0 when missing.
std::uint64_t Argument(const std::string& text, std::size_t open, std::size_t end, int index) {
  std::size_t at = open + 1;
  for (int i = 0; i < index; ++i) {
    at = text.find(',', at);
    if (at == std::string::npos || at >= end) return 0;
    ++at;
  }
  return std::strtoull(text.c_str() + at, nullptr, 16);
}
// NtReadFile(handle, event, apc, apc context, io status, buffer, length, offset, key)
constexpr int kReadLength = 6;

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
  Taken Take(DWORD pid, std::size_t capBytes) {
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file_, chunk, sizeof(chunk), &got, nullptr) && got > 0) {
      pending_.append(chunk, got);
    }
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "%04lx:", pid);
    const std::string call = "Call ";
    Taken taken;
    std::size_t line = 0;
    for (std::size_t end; (end = pending_.find('\n', line)) != std::string::npos; line = end + 1) {
      if (pending_.compare(line, std::strlen(prefix), prefix) != 0) continue;
      const std::size_t at = pending_.find(call, line);
      if (at == std::string::npos || at > end) continue;
      // "ntdll.NtClose(...)": the system calls by their names, the other calls with their DLL's.
      const std::size_t module = at + call.size();
      const std::size_t paren = pending_.find('(', module);
      if (paren >= end) continue;
      const std::size_t dot = pending_.find('.', module);
      if (dot >= paren) continue;
      const bool system = pending_.compare(module, dot - module, "ntdll") == 0 &&
                          !OtherKindOf(pending_.substr(module, paren - module));
      const std::string called =
          pending_.substr(system ? dot + 1 : module, paren - (system ? dot + 1 : module));
      taken.counts[called] += 1;
      if (called == "NtReadFile") {
        taken.readBytes += static_cast<double>(
            std::min<std::uint64_t>(Argument(pending_, paren, end, kReadLength), capBytes));
      }
    }
    pending_.erase(0, line);  // a line still being written waits for the next time
    return taken;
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
    for (const OtherCall& other : kOtherCalls) {
      calls += std::wstring(other.name, other.name + std::strlen(other.name)) + L";";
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
std::size_t FileBytes(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    Fail("cannot read the size of a bench file");
  }
  return (static_cast<std::size_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

Calls TraceDrops(Trace& trace, const Target& target, const Layout& layout,
                 std::size_t fileBytes = 0) {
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
      RenameAll(StampedNames(part.plain, target.fileStamp, earliest, LocalStamp()), part.plain);
    } else {
      RenameAll(part.plain, part.stamped);
      DropAndWait(running, part.stamped);
      Verify(part.stamped, part.plain, "a traced removing drop");
    }
    return trace.Take(pid, fileBytes);
  };
  drop(0, kTraceWarmUp);
  const Taken fewerTaken = drop(kTraceWarmUp, kTraceFewer);
  const Taken moreTaken = drop(kTraceWarmUp + kTraceFewer, kTraceMore);
  const CallCounts& fewer = fewerTaken.counts;
  const CallCounts& more = moreTaken.counts;
  Close(running);

  Calls calls;
  calls.name = target.name;
  calls.fileBytes = fileBytes;
  calls.readBytesPerPath =
      (moreTaken.readBytes - fewerTaken.readBytes) / static_cast<double>(kTraceMore - kTraceFewer);
  double otherFewer = 0;
  for (const auto& [name, count] : fewer) otherFewer += OtherKindOf(name) ? count : 0;
  for (const auto& [name, count] : more) {
    const auto less = fewer.find(name);
    const double perPath = (count - (less == fewer.end() ? 0 : less->second)) /
                           static_cast<double>(kTraceMore - kTraceFewer);
    if (const std::optional<OtherCall::Kind> kind = OtherKindOf(name)) {
      calls.other[*kind] += perPath;
      if (perPath != 0) calls.otherPerPath.emplace_back(name, perPath);
    } else if (perPath != 0) {
      calls.perPath.emplace_back(name, perPath);
    }
  }
  for (const auto& [name, count] : calls.perPath) calls.perPathTotal += count;
  calls.perDrop = Total(fewer) - otherFewer - calls.perPathTotal * static_cast<double>(kTraceFewer);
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
  std::vector<Calls> calls{TraceDrops(trace, bench.baseline, layout)};
  if (calls.front().perPathTotal <= 0) Fail("Wine traced no call of the baseline's renames");
  for (const Target& program : bench.programs) {
    calls.push_back(TraceDrops(trace, program, layout));
  }
  if (bench.photoPrograms.empty()) return calls;
  const Layout photos = MakeLayout(bench.root, L"pcalls", bench.stamp, kTracedFiles, L".jpg");
  const std::size_t photoBytes = FileBytes(photos.plain.front());
  calls.push_back(TraceDrops(trace, bench.programs[bench.reference], photos, photoBytes));
  for (const Target& program : bench.photoPrograms) {
    calls.push_back(TraceDrops(trace, program, photos, photoBytes));
  }
  for (std::size_t i = 1 + bench.programs.size(); i < calls.size(); ++i) calls[i].photos = true;
  return calls;
}

}  // namespace bench
