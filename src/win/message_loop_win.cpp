// The programs' message loops: the main one and a modal form's, with the forms' own keys.
#include "win/message_loop_win.h"

namespace stamp {

namespace {

// A key of the table held down: its repeats (bit 30 of lParam) are dropped, so that a held
// Ctrl+Z or Ctrl+V acts once. With no control focused (the focused button was disabled while a
// batch runs) the keys come to the window as system keys.
bool RepeatsKey(HACCEL keys, const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  if ((msg.lParam & (LPARAM{1} << 30)) == 0) return false;
  ACCEL table[16];
  const int count = CopyAcceleratorTableW(keys, table, 16);
  const bool control = GetKeyState(VK_CONTROL) < 0;
  for (int i = 0; i < count; ++i) {
    if ((table[i].fVirt & FVIRTKEY) && table[i].key == msg.wParam &&
        ((table[i].fVirt & FCONTROL) != 0) == control) {
      return true;
    }
  }
  return false;
}

}  // namespace

int RunMessageLoop(HWND mainForm, HACCEL keys) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    HWND form = GetAncestor(msg.hwnd, GA_ROOT);
    if (keys && form && form == mainForm && RepeatsKey(keys, msg)) continue;
    if (keys && form && form == mainForm && TranslateAcceleratorW(mainForm, keys, &msg)) continue;
    if (form && IsDialogMessageW(form, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

void RunModal(Form& form, HWND owner, HACCEL keys) {
  HWND hwnd = form.hwnd;
  EnableWindow(owner, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  MSG msg{};
  BOOL got = 1;
  while (!form.endModal && IsWindow(hwnd)) {
    got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) break;
    if (keys && GetAncestor(msg.hwnd, GA_ROOT) == hwnd && TranslateAcceleratorW(hwnd, keys, &msg)) {
      continue;
    }
    if (IsDialogMessageW(hwnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner is enabled while the form still exists, so that the system hands the activation
  // back to it rather than to another program's window; the form's state, which the caller
  // holds, is never left to a window that outlives this call.
  EnableWindow(owner, TRUE);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
}

void CloseModal(Form& form) {
  form.endModal = true;
  // Wakes the loop when the request came with a message sent from outside it.
  PostMessageW(form.hwnd, WM_NULL, 0, 0);
}

}  // namespace stamp
