// The main window's menu (Alt+Space): its own items above 閉じる, their state, their keys and
// what each does.
#include <memory>
#include <utility>
#include <vector>

#include "core/program_name.h"
#include "core/texts.h"
#include "win/clipboard_win.h"
#include "win/error_text_win.h"
#include "win/sendto_win.h"
#include "win/wide_win.h"
#include "window/batch_input_win.h"
#include "window/drop_form_state_win.h"

namespace stamp {
namespace {

void ChooseSendTo(DropForm& self) {
  const ShortcutResult result = ToggleSendTo(kProgramName);
  if (result.error == 0) return;
  self.ShowBox(Text(texts::kSendToFailed) + u"\r\n" + ErrorText(result.error));
}

}  // namespace

void DropForm::AddWindowMenu() {
  HMENU menu = GetSystemMenu(form.hwnd, FALSE);
  if (!menu) return;
  int close = -1;
  for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
    if (GetMenuItemID(menu, i) == SC_CLOSE) close = i;
  }
  const auto at = static_cast<UINT>(close >= 0 ? close : GetMenuItemCount(menu));
  const UINT by = MF_BYPOSITION;
  const Text undo = ReversalItem({}, Reversal::kTakeBack);
  const Text redo = ReversalItem({}, Reversal::kPutBack);
  InsertMenuW(menu, at, by | MF_STRING, kTakeBackCommand, W(undo));
  InsertMenuW(menu, at + 1, by | MF_STRING, kPutBackCommand, W(redo));
  InsertMenuW(menu, at + 2, by | MF_STRING, kPasteCommand, W(texts::kMenuPaste));
  InsertMenuW(menu, at + 3, by | MF_STRING, kSendToCommand, W(texts::kMenuSendTo));
  InsertMenuW(menu, at + 4, by | MF_SEPARATOR, 0, nullptr);
}

// The window menu shows what each item would do now, and grays what it would refuse.
void DropForm::UpdateWindowMenu(HMENU menu) {
  DeleteMenu(menu, kStopCommand, MF_BYCOMMAND);
  if (queue.MayStop()) {
    InsertMenuW(menu, kTakeBackCommand, MF_BYCOMMAND | MF_STRING, kStopCommand,
                W(texts::kMenuStop));
  }
  for (const auto& [id, how] : {std::pair{kTakeBackCommand, Reversal::kTakeBack},
                                std::pair{kPutBackCommand, Reversal::kPutBack}}) {
    const Text item = ReversalItem(queue.record(), how);
    const UINT state = queue.MayReverse(how) > 0 ? MF_ENABLED : MF_GRAYED;
    ModifyMenuW(menu, id, MF_BYCOMMAND | MF_STRING | state, id, W(item));
  }
  const bool canPaste = queue.MayAdd() && ClipboardHasPaths(form.hwnd);
  EnableMenuItem(menu, kPasteCommand, MF_BYCOMMAND | (canPaste ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, kSendToCommand,
                MF_BYCOMMAND | (SendToHasShortcut(kProgramName) ? MF_CHECKED : MF_UNCHECKED));
}

// The window menu's items and their keys. Whether each is taken is the queue's to say, also for
// a command posted from outside while the settings window is open.
bool OnOwnCommand(DropForm& self, UINT id) {
  switch (id) {
    case kTakeBackCommand:
      self.queue.Reverse(Reversal::kTakeBack);
      return true;
    case kPutBackCommand:
      self.queue.Reverse(Reversal::kPutBack);
      return true;
    case kPasteCommand:
      if (std::vector<Text> paths = ClipboardPaths(self.form.hwnd); !paths.empty()) {
        self.queue.Add(std::make_unique<BatchInput>(std::move(paths)));
      }
      return true;
    case kSendToCommand:
      ChooseSendTo(self);
      return true;
    case kStopCommand:
      self.queue.Stop();
      return true;
  }
  return false;
}
HACCEL DropFormKeys() {
  static ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'Z', static_cast<WORD>(kTakeBackCommand)},
      {FCONTROL | FVIRTKEY, 'Y', static_cast<WORD>(kPutBackCommand)},
      {FCONTROL | FVIRTKEY, 'V', static_cast<WORD>(kPasteCommand)},
      {FVIRTKEY, VK_ESCAPE, static_cast<WORD>(kStopCommand)},
  };
  static const HACCEL table = CreateAcceleratorTableW(keys, 4);
  return table;
}

}  // namespace stamp
