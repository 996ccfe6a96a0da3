// The counts of a process where the system keeps them: see kernel_win.h.
#include "kernel_win.h"

#include <psapi.h>
#include <shellapi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

namespace {

// Linux's /proc counts CPU time in ticks of 1/USER_HZ second, 100 on every Linux of x86-64.
constexpr double kTicksPerSecond = 100;
constexpr DWORD kFindEveryMs = 20;
constexpr DWORD kSpinTimeoutMs = 120000;
// bench_spin.exe's exit code when it could not count its own time.
constexpr DWORD kSpinFailed = 0xFFFF;

// A file of /proc, read whole: its size is not known beforehand (the kernel reports 0).
std::optional<std::string> ReadUnixFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string text;
  char buffer[8192];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    text.append(buffer, read);
  }
  CloseHandle(file);
  return text;
}

std::wstring ProcPath(unsigned long pid, const wchar_t* file) {
  wchar_t path[64];
  std::swprintf(path, 64, L"Z:\\proc\\%lu\\%ls", pid, file);
  return path;
}

// The NUL-separated strings of a /proc file, without the empty ones Wine pads its command line
// with.
std::vector<std::string> Strings(const std::string& text) {
  std::vector<std::string> strings;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    strings.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  while (!strings.empty() && strings.back().empty()) strings.pop_back();
  return strings;
}

std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.pop_back();
  return out;
}

std::vector<std::string> Arguments(const std::wstring& commandLine) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(commandLine.c_str(), &count);
  if (!argv) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(argv[i]));
  LocalFree(argv);
  return arguments;
}

// "WINEPREFIX=..." as this process has it: the Unix environment Wine started us with.
std::string PrefixEntry() {
  wchar_t prefix[1024];
  const DWORD n = GetEnvironmentVariableW(L"WINEPREFIX", prefix, 1024);
  return n > 0 && n < 1024 ? "WINEPREFIX=" + Utf8(prefix) : "";
}

bool OfThisPrefix(unsigned long pid, const std::string& prefixEntry) {
  if (prefixEntry.empty()) return true;
  const std::optional<std::string> environment = ReadUnixFile(ProcPath(pid, L"environ"));
  if (!environment) return false;
  for (const std::string& entry : Strings(*environment)) {
    if (entry == prefixEntry) return true;
  }
  return false;
}

// The processes of this prefix whose command line matches.
template <typename Matches>
std::vector<unsigned long> FindUnix(Matches matches) {
  std::vector<unsigned long> found;
  const std::string prefixEntry = PrefixEntry();
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &data);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    wchar_t* end = nullptr;
    const unsigned long pid = std::wcstoul(data.cFileName, &end, 10);
    if (pid == 0 || !end || *end != 0) continue;
    const std::optional<std::string> cmdline = ReadUnixFile(ProcPath(pid, L"cmdline"));
    if (!cmdline || !matches(Strings(*cmdline))) continue;
    if (OfThisPrefix(pid, prefixEntry)) found.push_back(pid);
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return found;
}

double Seconds(const FILETIME& t) {
  return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) /
         1e7;
}

}  // namespace

bool UnderWine() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

std::optional<Counted> Counted::Find(HANDLE process, const std::wstring& commandLine,
                                     DWORD timeoutMs) {
  Counted counted;
  counted.process_ = process;
  if (!UnderWine()) return counted;
  const std::vector<std::string> wanted = Arguments(commandLine);
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  do {
    const std::vector<unsigned long> found =
        FindUnix([&](const std::vector<std::string>& argv) { return argv == wanted; });
    if (found.size() == 1) {
      counted.unixPid_ = found.front();
      return counted;
    }
    if (found.size() > 1) return std::nullopt;
    Sleep(kFindEveryMs);
  } while (GetTickCount64() < deadline);
  return std::nullopt;
}

std::optional<Counted> Counted::WineServer() {
  if (!UnderWine()) return std::nullopt;
  const std::vector<unsigned long> found = FindUnix([](const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    const std::size_t slash = argv[0].rfind('/');
    return argv[0].compare(slash == std::string::npos ? 0 : slash + 1, 10, "wineserver") == 0;
  });
  if (found.size() != 1) return std::nullopt;
  Counted counted;
  counted.unixPid_ = found.front();
  return counted;
}

std::optional<Counts> Counted::Read() const {
  Counts counts;
  if (unixPid_ == 0) {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process_, &created, &ended, &kernel, &user)) return std::nullopt;
    counts.cpuSeconds = Seconds(kernel) + Seconds(user);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    if (!GetProcessMemoryInfo(process_, &memory, sizeof(memory))) return std::nullopt;
    counts.peakResident = static_cast<double>(memory.PeakWorkingSetSize);
    counts.resident = static_cast<double>(memory.WorkingSetSize);
    return counts;
  }
  const std::optional<std::string> stat = ReadUnixFile(ProcPath(unixPid_, L"stat"));
  const std::optional<std::string> status = ReadUnixFile(ProcPath(unixPid_, L"status"));
  if (!stat || !status) return std::nullopt;
  // After the name in parentheses, which may hold anything: the state (field 3), ... utime
  // (field 14) and stime (15).
  const std::size_t close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  const char* field = stat->c_str() + close + 1;
  double ticks = 0;
  for (int number = 3; number <= 15; ++number) {
    char* end = nullptr;
    while (*field == ' ') ++field;
    if (number >= 14) {
      ticks += static_cast<double>(std::strtoull(field, &end, 10));
    } else {
      end = const_cast<char*>(std::strchr(field, ' '));
    }
    if (!end || end == field) return std::nullopt;
    field = end;
  }
  counts.cpuSeconds = ticks / kTicksPerSecond;
  const std::size_t hwm = status->find("VmHWM:");
  if (hwm == std::string::npos) return std::nullopt;
  counts.peakResident = std::strtod(status->c_str() + hwm + 6, nullptr) * 1024;
  const std::size_t rss = status->find("VmRSS:");
  if (rss == std::string::npos) return std::nullopt;
  counts.resident = std::strtod(status->c_str() + rss + 6, nullptr) * 1024;
  return counts;
}

bool Counted::ResetPeak() const {
  if (unixPid_ == 0) return false;
  HANDLE file = CreateFileW(ProcPath(unixPid_, L"clear_refs").c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool done = WriteFile(file, "5", 1, &written, nullptr) && written == 1;
  CloseHandle(file);
  return done;
}

// ---------------------------------------------------------------------------------------------

namespace {

struct Event {
  HANDLE handle;
  explicit Event(const std::wstring& name)
      : handle(CreateEventW(nullptr, TRUE, FALSE, name.c_str())) {}
  ~Event() {
    if (handle) CloseHandle(handle);
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
};

// One run of the spinning target: the CPU it counted itself and the CPU read of it over the
// same span, from its ready to its done; the wineserver's over it in serverSeconds.
bool SpinOnce(const std::wstring& spinExe, unsigned ms, double& spun, double& read, double& server,
              std::string& failure) {
  wchar_t tag[32];
  std::swprintf(tag, 32, L"%lu_%u", GetCurrentProcessId(), ms);
  const std::wstring base = std::wstring(L"Local\\bench_spin_") + tag;
  Event ready(base + L"_ready"), go(base + L"_go"), done(base + L"_done"), quit(base + L"_quit");
  if (!ready.handle || !go.handle || !done.handle || !quit.handle) {
    failure = "cannot make the calibration's events";
    return false;
  }
  wchar_t arguments[64];
  std::swprintf(arguments, 64, L" %u %ls", ms, tag);
  std::wstring commandLine = L"\"" + spinExe + L"\"" + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  std::wstring mutableLine = commandLine;
  if (!CreateProcessW(spinExe.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    failure = "cannot start bench_spin.exe";
    return false;
  }
  CloseHandle(info.hThread);
  const auto end = [&](const char* why) {
    if (why) failure = why;
    SetEvent(quit.handle);
    if (WaitForSingleObject(info.hProcess, kSpinTimeoutMs) != WAIT_OBJECT_0) {
      TerminateProcess(info.hProcess, kSpinFailed);
    }
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return code;
  };
  const std::optional<Counted> counted = Counted::Find(info.hProcess, commandLine, 20000);
  if (!counted) return end("the spinning target's process was not found"), false;
  const std::optional<Counted> wineServer = Counted::WineServer();
  if (WaitForSingleObject(ready.handle, kSpinTimeoutMs) != WAIT_OBJECT_0) {
    return end("the spinning target did not start"), false;
  }
  const std::optional<Counts> before = counted->Read();
  const std::optional<Counts> serverBefore = wineServer ? wineServer->Read() : std::nullopt;
  SetEvent(go.handle);
  if (WaitForSingleObject(done.handle, kSpinTimeoutMs) != WAIT_OBJECT_0) {
    return end("the spinning target did not finish"), false;
  }
  const std::optional<Counts> after = counted->Read();
  const std::optional<Counts> serverAfter = wineServer ? wineServer->Read() : std::nullopt;
  // The target ends with the CPU its spinning thread counted, in ms.
  const DWORD code = end(nullptr);
  if (!before || !after) return failure = "the spinning target's counts cannot be read", false;
  if (code == kSpinFailed)
    return failure = "the spinning target could not count its own time", false;
  spun = code / 1000.0;
  read = after->cpuSeconds - before->cpuSeconds;
  if (serverBefore && serverAfter) server += serverAfter->cpuSeconds - serverBefore->cpuSeconds;
  return true;
}

}  // namespace

Calibration Calibrate(const std::wstring& spinExe) {
  Calibration c;
  double idleSpun = 0;
  if (!SpinOnce(spinExe, static_cast<unsigned>(kSpinSeconds * 1000), c.spunSeconds, c.readSeconds,
                c.serverSeconds, c.failure) ||
      !SpinOnce(spinExe, 0, idleSpun, c.idleSeconds, c.serverSeconds, c.failure)) {
    return c;
  }
  c.met = c.spunSeconds > 0 &&
          std::abs(c.readSeconds - c.spunSeconds) <= kCalibrationTolerance * c.spunSeconds &&
          c.idleSeconds <= kIdleToleranceSeconds;
  return c;
}

void PrintCalibration(const Calibration& c) {
  std::printf(
      "Calibration of the CPU counts (%s): bench_spin.exe spins in a thread that ends\n"
      "before the counts are read.\n",
      UnderWine() ? "Linux /proc of each target's Unix process, found by its command line"
                  : "GetProcessTimes");
  if (!c.failure.empty()) {
    std::printf("  could not be measured: %s\n", c.failure.c_str());
    return;
  }
  std::printf(
      "  spinning %.3f s (its thread's own count): read %.3f s (%+.1f %%, within %.0f %%)\n",
      c.spunSeconds, c.readSeconds,
      c.spunSeconds > 0 ? (c.readSeconds / c.spunSeconds - 1) * 100 : 0.0,
      kCalibrationTolerance * 100);
  std::printf("  spinning nothing: read %.3f s (within %.3f s)\n", c.idleSeconds,
              kIdleToleranceSeconds);
  if (UnderWine()) {
    std::printf("  the wineserver meanwhile (not counted in either): %.3f s\n", c.serverSeconds);
  }
}

}  // namespace bench
