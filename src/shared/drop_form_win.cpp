// One window procedure for the three programs' main windows: it forwards each message to its
// handler, and a drop to the program's route.
#include "drop_form_win.h"

#include <commctrl.h>
#include <shlobj.h>

#include "fs_win.h"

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

// Hands each name of a drop's list to take, with its length: the names follow one another, each
// ended by a 0, and an empty name ends the list. When end is known, nothing at or beyond it is
// read; a name it cuts short is the last.
template <typename Char, typename Take>
void WalkNames(const BYTE* first, const BYTE* end, Take take) {
  const auto readable = [end](const Char* at) {
    return !end || reinterpret_cast<const BYTE*>(at + 1) <= end;
  };
  for (const auto* name = reinterpret_cast<const Char*>(first); readable(name) && *name != 0;) {
    std::size_t length = 0;
    while (readable(name + length) && name[length] != 0) ++length;
    take(name, length);
    if (!readable(name + length)) return;
    name += length + 1;
  }
}

struct DropForm {
  Form form;
  const DropFormDesign* design;
  DropFormHandler* handler;
};

LRESULT OnCreate(DropForm& self) {
  BuildControls(self.form);
  MakeDropFrame(GetDlgItem(self.form.hwnd, self.design->frameId));
  self.handler->OnWindow(self.form.hwnd);
  return 0;
}

void OnDrop(DropForm& self, HDROP drop) {
  const DroppedPaths dropped(drop);
  const WaitCursor wait;
  self.handler->OnDrop(dropped.paths());
}

LRESULT CALLBACK DropFormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DropForm* self = FormState<DropForm>(hwnd, message, lParam);
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(*self);
    case WM_DROPFILES:
      OnDrop(*self, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_COMMAND:
      self->handler->OnCommand(hwnd, LOWORD(wParam));
      return 0;
    case WM_DESTROY:
      self->handler->OnWindow(nullptr);
      PostQuitMessage(0);
      return 0;
  }
  return FormMessage(self->form, message, wParam, lParam);
}

}  // namespace

HWND ShowDropForm(const DropFormDesign& design, DropFormHandler& handler, int show) {
  RegisterFormClass(design.className, DropFormProc);
  static DropForm self;
  self.form.layout = design.layout;
  self.form.defaultButtonId = design.defaultButtonId;
  self.design = &design;
  self.handler = &handler;
  HWND hwnd =
      CreateForm(self.form, design.className, kFixedWindowStyle | WS_MINIMIZEBOX, nullptr, &self);
  if (hwnd) ShowWindow(hwnd, show);
  return hwnd;
}

void MakeDropFrame(HWND frame) {
  SetWindowSubclass(frame, DropFrameProc, 0, 0);
  DragAcceptFiles(frame, TRUE);
}

DroppedPaths::DroppedPaths(HDROP drop) : drop_(drop), block_(GlobalLock(drop)) {
  if (!block_) return;
  const auto* header = static_cast<const DROPFILES*>(block_);
  const auto* base = static_cast<const BYTE*>(block_);
  const SIZE_T size = GlobalSize(drop);
  const BYTE* end = size > header->pFiles ? base + size : nullptr;
  if (header->fWide) {
    WalkNames<char16_t>(
        base + header->pFiles, end,
        [this](const char16_t* name, std::size_t length) { views_.emplace_back(name, length); });
    return;
  }
  WalkNames<char>(base + header->pFiles, end, [this](const char* name, std::size_t length) {
    Text path;
    if (DecodeAnsi(std::string_view(name, length), path)) converted_.push_back(std::move(path));
  });
  for (const Text& path : converted_) views_.emplace_back(path);
}

DroppedPaths::~DroppedPaths() {
  if (block_) GlobalUnlock(drop_);
  DragFinish(drop_);
}

}  // namespace stamp
