// The main window's frame as the only target of drops, and the message filter that lets a drop
// reach a window run as administrator.
#include "window/drop_form_win.h"

#include <commctrl.h>

#include "win/system_function_win.h"

namespace stamp {
namespace {

LRESULT CALLBACK DropFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
  switch (message) {
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_DROPFILES:
      return SendMessageW(GetParent(frame), WM_DROPFILES, wParam, lParam);
    case WM_NCDESTROY:
      RemoveWindowSubclass(frame, DropFrameProc, 0);
      break;
  }
  return DefSubclassProc(frame, message, wParam, lParam);
}

}  // namespace

void MakeDropFrame(HWND frame) {
  SetWindowSubclass(frame, DropFrameProc, 0, 0);
  LetDropsThrough(frame);
}

bool LetDropsThrough(HWND window) {
  using ChangeFilter = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
  static const auto changeFilter =
      SystemFunction<ChangeFilter>(L"user32.dll", "ChangeWindowMessageFilterEx");
  if (!changeFilter) return false;
  // WM_COPYGLOBALDATA, which the shell sends with a drop's block.
  constexpr UINT kCopyGlobalData = 0x0049;
  bool allowed = true;
  for (const UINT message : {UINT{WM_DROPFILES}, UINT{WM_COPYDATA}, kCopyGlobalData}) {
    allowed = changeFilter(window, message, MSGFLT_ALLOW, nullptr) && allowed;
  }
  return allowed;
}

}  // namespace stamp
