// The main window's reason for holding the session's end while it has work in hand or waiting.
#include <cstddef>

#include "core/progress.h"
#include "core/texts.h"
#include "win/system_function_win.h"
#include "win/wide_win.h"
#include "window/drop_form_state_win.h"

namespace stamp {
namespace {

Text EndBlockedReason(std::size_t done, std::size_t total) {
  return texts::kRenamingBefore + ProgressText(done, total) + texts::kRenamingAfter;
}

}  // namespace

// The session's end waits for the work in hand and behind it: Windows names the program with
// this reason and lets the user choose. The calls came with Windows Vista.
void DropForm::BlockEnd(std::size_t waiting) {
  using Create = BOOL(WINAPI*)(HWND, LPCWSTR);
  static const auto create = SystemFunction<Create>(L"user32.dll", "ShutdownBlockReasonCreate");
  const std::size_t done = job_ ? job_->progress().done.load() : 0;
  const std::size_t total = (job_ ? job_->progress().total.load() : 0) + waiting;
  if (create) create(form.hwnd, W(EndBlockedReason(done, total)));
}

// The queue knows whether the end is held; lifting a hold that the system refused is harmless.
void DropForm::UnblockEnd() {
  using Destroy = BOOL(WINAPI*)(HWND);
  static const auto destroy = SystemFunction<Destroy>(L"user32.dll", "ShutdownBlockReasonDestroy");
  if (destroy) destroy(form.hwnd);
}

}  // namespace stamp
