// The main window of each program: a fixed form whose frame takes dropped files and folders.
#pragma once

#include "ui_win.h"

namespace stamp {

class DropFormHandler {
 public:
  // The form's window once it exists, and nullptr when it is gone: messages are owned by it.
  virtual void OnWindow(HWND hwnd) = 0;
  // The paths of one drop, in the order the shell delivered them.
  virtual void OnDrop(const std::vector<TextView>& paths) = 0;
  virtual void OnCommand(HWND hwnd, int id) = 0;

 protected:
  ~DropFormHandler() = default;
};

struct DropFormDesign {
  const wchar_t* className;
  WindowLayout layout;
  int frameId;
  int defaultButtonId;  // pressed by Enter; 0 when the form has no button
};

// Registers the class, creates and shows the form; the caller runs the message loop.
HWND ShowDropForm(const DropFormDesign& design, DropFormHandler& handler, int show);

}  // namespace stamp
