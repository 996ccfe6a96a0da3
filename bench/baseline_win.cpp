// The benchmark's yardstick for the drop route: a window that takes dropped files and renames
// each path of a drop with one MoveFileExW, nothing else.
//
//   bench_baseline.exe PLAIN_END STAMPED_END [INSTANCE]
//
// A dropped path that ends in STAMPED_END gets PLAIN_END in its place, any other path that ends
// in PLAIN_END gets STAMPED_END (the bench passes ".txt" and "[STAMP].txt"), so that one window
// stands for both a program that stamps and one that removes the stamp. It is started, shown and
// dropped on the way the programs are, so that both are timed alike and hold the same memory: the
// paths are read in place from the drop's block, which stays until the drop is finished, and each
// new name is built in one buffer that every path reuses. It loads and sets up the DLLs the
// programs' windows use (USER32, GDI32, SHELL32, COMCTL32) and shows a line of text, so that its
// working set is theirs without their own work.
//
// INSTANCE, ignored, tells apart instances that run side by side. The exit code is the number of
// paths not renamed (at most 255), or 2 for a malformed command line.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>  // DROPFILES

#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kClassName[] = L"BenchBaseline";

const wchar_t* plainEnd = nullptr;
const wchar_t* stampedEnd = nullptr;

bool EndsWith(const wchar_t* path, std::size_t length, const wchar_t* end, std::size_t endLength) {
  return length >= endLength && std::wcscmp(path + length - endLength, end) == 0;
}
std::size_t failures = 0;

void RenameDropped(HDROP drop) {
  const auto* header = static_cast<const DROPFILES*>(GlobalLock(drop));
  if (!header || !header->fWide) {
    ++failures;
  } else {
    const std::size_t plainLength = std::wcslen(plainEnd);
    const std::size_t stampedLength = std::wcslen(stampedEnd);
    std::wstring renamed;
    const auto* path =
        reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(header) + header->pFiles);
    while (*path) {
      const std::size_t length = std::wcslen(path);
      if (EndsWith(path, length, stampedEnd, stampedLength)) {
        renamed.assign(path, length - stampedLength).append(plainEnd);
      } else if (EndsWith(path, length, plainEnd, plainLength)) {
        renamed.assign(path, length - plainLength).append(stampedEnd);
      } else {
        renamed.clear();
      }
      if (renamed.empty() || !MoveFileExW(path, renamed.c_str(), 0)) ++failures;
      path += length + 1;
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
  if (!argv || count < 3 || count > 4) return 2;
  plainEnd = argv[1];
  stampedEnd = argv[2];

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
      CreateWindowExW(WS_EX_ACCEPTFILES, kClassName, L"bench_baseline", WS_OVERLAPPEDWINDOW,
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
