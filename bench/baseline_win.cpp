// The benchmark's yardstick for the drop route: renames every pair of a list with one
// MoveFileExW each and nothing else, and prints how long the renames alone took.
//
//   bench_baseline.exe LIST
//
// LIST holds UTF-16 text: old path, NUL, new path, NUL, and so on. It is read whole before the
// clock starts, so only the renames are timed. Prints "renamed R failed F seconds S" and, for
// the first failure, its path and error code; the exit code is the number of failures.
#include <windows.h>

#include <cstdio>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_baseline LIST\n");
    return 2;
  }
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER size{};
  if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) {
    std::fprintf(stderr, "cannot read %ls: %lu\n", argv[1], GetLastError());
    return 2;
  }
  std::vector<wchar_t> text(static_cast<size_t>(size.QuadPart) / sizeof(wchar_t) + 1, L'\0');
  DWORD read = 0;
  const BOOL ok = ReadFile(file, text.data(), static_cast<DWORD>(size.QuadPart), &read, nullptr);
  CloseHandle(file);
  if (!ok || read != size.QuadPart) {
    std::fprintf(stderr, "cannot read %ls: %lu\n", argv[1], GetLastError());
    return 2;
  }

  std::vector<const wchar_t*> names;
  for (size_t i = 0; i + 1 < text.size();) {
    names.push_back(&text[i]);
    while (text[i] != L'\0') ++i;
    ++i;
  }
  if (names.size() % 2 != 0) {
    std::fprintf(stderr, "%ls: a path without its new name\n", argv[1]);
    return 2;
  }

  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  size_t failed = 0;
  size_t firstFailure = 0;
  DWORD firstError = 0;
  QueryPerformanceCounter(&start);
  for (size_t i = 0; i < names.size(); i += 2) {
    if (!MoveFileExW(names[i], names[i + 1], 0)) {
      if (failed++ == 0) {
        firstFailure = i;
        firstError = GetLastError();
      }
    }
  }
  QueryPerformanceCounter(&end);

  const double seconds =
      static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::printf("renamed %zu failed %zu seconds %.6f\n", names.size() / 2 - failed, failed,
               seconds);
  if (failed != 0) std::printf("first failure %ls error %lu\n", names[firstFailure], firstError);
  return failed > 255 ? 255 : static_cast<int>(failed);
}
