// Form2: the four offered patterns and Save, which writes the settings file whole and ends the
// program. It is loaded anew each time it opens, with the pattern the settings file holds
// selected (none when it holds another text, or none), and shows what the selected one gives.
#include "core/program_name.h"
#include "core/texts.h"
#include "win/wide_win.h"
#include "window/stamp_forms.h"
#include "window/stamp_forms_win.h"
#include "stamps/settings.h"
#include "win/ansi_win.h"
#include "win/error_text_win.h"
#include "win/whole_file_win.h"
#include "win/message_loop_win.h"
#include "win/settings_look_win.h"

namespace stamp {
namespace {

constexpr wchar_t kForm2Class[] = L"Form2";

struct Form2 {
  Form form;
};

// The example line follows the selection; with none, it is empty.
void ShowExample(Form2& self) {
  HWND list = GetDlgItem(self.form.hwnd, kForm2List);
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  Text line;
  if (index >= 0 && static_cast<std::size_t>(index) < std::size(kOfferedPatterns)) {
    line = ExampleLine(kOfferedPatterns[index]);
  }
  SetWindowTextW(GetDlgItem(self.form.hwnd, kForm2Example), W(line));
}

// Enter, Enter (設定, then Save) keeps the pattern in use rather than writing pattern 1 over it.
std::optional<std::size_t> PatternInUse() {
  const std::optional<std::string> bytes = ReadWholeFile(SettingsPath());
  if (!bytes) return std::nullopt;
  return OfferedPatternIn(*bytes, DecodeAnsi);
}

LRESULT OnCreate(Form2& self) {
  BuildControls(self.form);
  HWND list = GetDlgItem(self.form.hwnd, kForm2List);
  for (TextView pattern : kOfferedPatterns) {
    const Text item(pattern);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(item)));
  }
  // Laid out again with its items: the list grows to hold them.
  ApplyLayout(self.form, self.form.dpi);
  if (const std::optional<std::size_t> inUse = PatternInUse()) {
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(*inUse), 0);
  }
  ShowExample(self);
  return 0;
}

Text SelectedPattern(HWND list) {
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return Text(kUnselectedPattern);
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return Text(kUnselectedPattern);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  return FromW(text.data(), static_cast<std::size_t>(length));
}

void OnSave(Form2& self) {
  const Text pattern = SelectedPattern(GetDlgItem(self.form.hwnd, kForm2List));
  if (const std::uint32_t error = ReplaceWholeFile(SettingsPath(), EncodeSettings(pattern))) {
    ShowMessage(self.form.hwnd,
                Text(texts::kSaveFailed) + u"\r\n" + SettingsPath() + u"\r\n" + ErrorText(error),
                kProgramName, MB_ICONERROR);
    return;
  }
  CloseModal(self.form);
  PostQuitMessage(0);
}

LRESULT CALLBACK Form2Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Form2* self = FormState<Form2>(hwnd, message, lParam);
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(*self);
    case WM_COMMAND:
      if (LOWORD(wParam) == kForm2Save) OnSave(*self);
      if (LOWORD(wParam) == kForm2List && HIWORD(wParam) == LBN_SELCHANGE) ShowExample(*self);
      if (LOWORD(wParam) == IDCANCEL) CloseModal(self->form);
      return 0;
    case WM_CLOSE:
      CloseModal(self->form);
      return 0;
  }
  return FormMessage(self->form, message, wParam, lParam);
}

}  // namespace

void ShowForm2(HWND owner) {
  RegisterFormClass(kForm2Class, Form2Proc);
  Form2 self;
  self.form.layout = Form2Layout();
  // Enter anywhere in the window means Save.
  self.form.defaultButtonId = kForm2Save;
  if (CreateForm(self.form, kForm2Class, kFixedWindowStyle, owner, &self))
    RunModal(self.form, owner);
}

}  // namespace stamp
