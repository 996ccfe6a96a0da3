// The benchmark's calibration target: spins a known CPU time in a thread that ends, so that the
// counts read of it from outside can be held against what it counted itself.
//
//   bench_spin.exe MS TAG
//
// Opens the events Local\bench_spin_TAG_{ready,go,done,quit} made by the caller, sets ready,
// waits for go, spins until its thread has used MS ms of CPU (user + system, as the thread's own
// times count it), sets done and waits for quit. Its exit code is the CPU time the spinning
// thread counted, in ms, or kFailed when it could not count or the events are missing.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

constexpr DWORD kWaitMs = 120000;
constexpr int kFailed = 0xFFFF;

double ThreadSeconds() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return -1;
  const auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) /
           1e7;
  };
  return seconds(kernel) + seconds(user);
}

volatile unsigned long long sink = 0;

DWORD WINAPI Spin(void* parameter) {
  const double wanted = static_cast<double>(reinterpret_cast<UINT_PTR>(parameter)) / 1000.0;
  const double start = ThreadSeconds();
  if (start < 0) return kFailed;
  // A thread whose own times never move would spin for ever: a wall-clock bound.
  const ULONGLONG deadline = GetTickCount64() + 60000;
  double used = 0;
  while (wanted > 0 && (used = ThreadSeconds() - start) < wanted) {
    for (int i = 0; i < 10000; ++i) sink = sink + static_cast<unsigned long long>(i);
    if (GetTickCount64() > deadline) return kFailed;
  }
  return static_cast<DWORD>(used * 1000 + 0.5);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return kFailed;
  const DWORD ms = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
  const std::wstring base = std::wstring(L"Local\\bench_spin_") + argv[2];
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, (base + L"_ready").c_str());
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, (base + L"_go").c_str());
  HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, (base + L"_done").c_str());
  HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, (base + L"_quit").c_str());
  if (!ready || !go || !done || !quit) return kFailed;
  SetEvent(ready);
  if (WaitForSingleObject(go, kWaitMs) != WAIT_OBJECT_0) return kFailed;
  DWORD spun = kFailed;
  HANDLE thread = CreateThread(nullptr, 0, Spin, reinterpret_cast<void*>(UINT_PTR{ms}), 0, nullptr);
  if (thread) {
    WaitForSingleObject(thread, INFINITE);
    GetExitCodeThread(thread, &spun);
    CloseHandle(thread);
  }
  SetEvent(done);
  WaitForSingleObject(quit, kWaitMs);
  return static_cast<int>(spun);
}
