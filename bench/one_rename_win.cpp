// The benchmark's yardstick for the command-line route: a program of the same build as the
// stamp programs (static, GUI subsystem) that renames one item and ends.
//
//   bench_one_rename.exe "OLD PATH" "NEW PATH"
//
// Exit code 0 when renamed, else the system's error code (2 for a malformed command line).
//
// Built a second time with BENCH_UI_DLLS as bench_one_rename_ui.exe: the same rename with the
// DLLs the stamp programs' windows need (USER32, GDI32, SHELL32, COMCTL32) imported and set up
// at the start (InitCommonControlsEx), so that the benchmark can tell what loading them costs a
// start.
#include <windows.h>

#ifdef BENCH_UI_DLLS
#include <commctrl.h>
#include <shellapi.h>
#endif

namespace {

// The next argument of the command line: quotes group, spaces and tabs separate. The bench
// passes plain paths only, so no backslash rule is needed. Writes a terminator into the line.
wchar_t* NextArgument(wchar_t*& cursor) {
  while (*cursor == L' ' || *cursor == L'\t') ++cursor;
  if (*cursor == L'\0') return nullptr;
  wchar_t* start = cursor;
  wchar_t* out = cursor;
  bool quoted = false;
  for (; *cursor != L'\0'; ++cursor) {
    if (*cursor == L'"') {
      quoted = !quoted;
    } else if (!quoted && (*cursor == L' ' || *cursor == L'\t')) {
      ++cursor;
      break;
    } else {
      *out++ = *cursor;
    }
  }
  *out = L'\0';
  return start;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
#ifdef BENCH_UI_DLLS
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // One harmless call into each of the other DLLs the stamp programs import, so that the
  // linker keeps them.
  int count = 0;
  LocalFree(CommandLineToArgvW(GetCommandLineW(), &count));
  if (!GetStockObject(DEFAULT_GUI_FONT) || IsWindow(nullptr)) return 3;
#endif
  wchar_t* cursor = GetCommandLineW();
  NextArgument(cursor);  // the program's own name
  const wchar_t* from = NextArgument(cursor);
  const wchar_t* to = NextArgument(cursor);
  if (!from || !to) return 2;
  return MoveFileExW(from, to, 0) ? 0 : static_cast<int>(GetLastError());
}
