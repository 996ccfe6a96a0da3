// Checks the benchmark's instrument: the CPU time it reads of another process is the time that
// process spent, and nothing for a process that spent none (bench_spin.exe, beside this program).
// Exit code 0 when both hold.
#include <windows.h>

#include <cstdio>
#include <string>

#include "kernel_win.h"

int wmain() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 2;
  std::wstring spin(self, n);
  spin.resize(spin.rfind(L'\\') + 1);
  spin += L"bench_spin.exe";
  const bench::Calibration c = bench::Calibrate(spin);
  bench::PrintCalibration(c);
  return c.met ? 0 : 1;
}
