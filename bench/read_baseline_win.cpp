// The benchmark's yardstick for a program that reads what it renames: a window that takes dropped
// files and, for each path of a drop, opens the file, reads its first 64 KiB once, closes it and
// renames it with one MoveFileExW, nothing else: the least a program that stamps a time read from
// the file can do.
//
//   bench_read_baseline.exe STAMP [INSTANCE]
//
// Each dropped path gets "[STAMP]" in front of its extension. Started, shown and dropped on as
// bench_baseline is, with the same DLLs set up, so that the two differ only by the read; the
// paths are read in place from the drop's block, the new name and the read reuse one buffer
// each. INSTANCE, ignored, tells apart instances that run side by side. The exit code is the
// number of paths not renamed (at most 255), or 2 for a malformed command line.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>  // DROPFILES

#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kClassName[] = L"BenchReadBaseline";
constexpr DWORD kReadBytes = 64 * 1024;

std::wstring inserted;  // "[STAMP]"
std::size_t failures = 0;
unsigned char block[kReadBytes];

bool ReadStart(const wchar_t* path) {
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD got = 0;
  const bool read = ReadFile(file, block, kReadBytes, &got, nullptr);
  CloseHandle(file);
  return read;
}

void RenameDropped(HDROP drop) {
  const auto* header = static_cast<const DROPFILES*>(GlobalLock(drop));
  if (!header || !header->fWide) {
    ++failures;
  } else {
    std::wstring renamed;
    const auto* path =
        reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(header) + header->pFiles);
    while (*path) {
      const std::wstring_view whole(path);
      const std::size_t dot = whole.rfind(L'.');
      const std::size_t slash = whole.rfind(L'\\');
      const std::size_t at =
          dot != whole.npos && (slash == whole.npos || dot > slash) ? dot : whole.size();
      renamed.assign(whole.substr(0, at)).append(inserted).append(whole.substr(at));
      if (!ReadStart(path) || !MoveFileExW(path, renamed.c_str(), 0)) ++failures;
      path += whole.size() + 1;
    }
    GlobalUnlock(drop);
  }
  DragFinish(drop);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DROPFILES:
      RenameDropped(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(failures > 255 ? 255 : static_cast<int>(failures));
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv || count < 2 || count > 3) return 2;
  inserted = std::wstring(L"[") + argv[1] + L"]";

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassW(&windowClass)) return 2;
  HWND window =
      CreateWindowExW(WS_EX_ACCEPTFILES, kClassName, L"bench_read_baseline", WS_OVERLAPPEDWINDOW,
                      CW_USEDEFAULT, CW_USEDEFAULT, 400, 240, nullptr, nullptr, instance, nullptr);
  if (!window) return 2;
  HWND text = CreateWindowExW(0, L"STATIC", L"Drop files here", WS_CHILD | WS_VISIBLE, 16, 16, 300,
                              24, window, nullptr, instance, nullptr);
  SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  ShowWindow(window, show);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
