// Message boxes: one shown over a window, and where a batch's boxes go.
#pragma once

#include <windows.h>

#include "core/path.h"

namespace stamp {

// Shows a message box over owner, with OK only, and returns when it is answered.
void ShowMessage(HWND owner, TextView text, TextView title, UINT icon);

// Where a batch's boxes go: shown at once where the batch runs on the window's thread (the
// command line), handed to the window's thread by a batch that runs beside its window.
class MessageBoxes {
 public:
  virtual void Show(TextView text, TextView title, UINT icon) = 0;

 protected:
  ~MessageBoxes() = default;
};

// Boxes shown on the calling thread, over owner (none before the window exists).
class BoxesHere final : public MessageBoxes {
 public:
  explicit BoxesHere(HWND owner = nullptr) : owner_(owner) {}
  void Show(TextView text, TextView title, UINT icon) override {
    ShowMessage(owner_, text, title, icon);
  }

 private:
  HWND owner_;
};

}  // namespace stamp
