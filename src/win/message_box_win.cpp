// Message boxes over a window, in the system's themed controls.
#include "win/message_box_win.h"

#include "win/common_controls_win.h"
#include "win/wide_win.h"

namespace stamp {

void ShowMessage(HWND owner, TextView text, TextView title, UINT icon) {
  const Text body(text);
  const Text caption(title);
  const CommonControls controls;
  MessageBoxW(owner, W(body), W(caption), MB_OK | icon);
}

}  // namespace stamp
