// The main window of each program: a fixed form whose frame takes dropped files and folders, and
// the batches it runs beside it, one after another.
#pragma once

#include <windows.h>

#include <span>

#include "core/batch_paths.h"
#include "window/batch_input_win.h"
#include "win/ui_win.h"

namespace stamp {

// What a program's main window does of its own: the batch it runs for a drop (on the batch's
// thread), and its buttons (on the window's thread).
class DropFormHandler : public BatchRunner {
 public:
  virtual void OnCommand(HWND hwnd, int id) = 0;

 protected:
  ~DropFormHandler() = default;
};

// The handler of a program's window: each batch runs Drop over a platform of its own, made on
// the batch's thread for that batch alone, whose boxes go to the window's thread. A window with
// buttons derives from it and answers OnCommand.
template <typename Platform, auto Drop>
class PlatformDropForm : public DropFormHandler {
 public:
  Batch RunDropBatch(BatchPaths paths, PathSource source, BatchProgress& progress,
                     MessageBoxes& boxes, RenameLog& log) override {
    Platform platform(boxes);
    return Drop(platform, paths, &progress, &log, source);
  }
  void OnCommand(HWND, int) override {}

 protected:
  ~PlatformDropForm() = default;
};

struct DropFormDesign {
  const wchar_t* className;
  WindowLayout layout;
  int frameId;
  int defaultButtonId;  // pressed by Enter; 0 when the form has no button
};

// The keys of the form's own commands (Ctrl+Z, Ctrl+Y, Ctrl+V, Esc), for the message loop, which
// drops their repeats.
HACCEL DropFormKeys();
// Registers the class, creates and shows the form; the caller runs the message loop.
HWND ShowDropForm(const DropFormDesign& design, DropFormHandler& handler, int show);
// The program ends: a batch still running stops after the path in hand and is joined, with no
// box.
void EndDropForm();

// Makes the group box the only drop target of its window. A group box is transparent to hit
// tests, so the shell would give its drops to the window behind it; the frame answers them
// itself and hands WM_DROPFILES to its parent. The frame of a layout is made with the style
// that takes drops (AddControl).
// The frame also lets drops through its message filter (LetDropsThrough).
void MakeDropFrame(HWND frame);

// Run as administrator, a window gets no message from a program of lower integrity, such as
// Explorer, unless its filter lets the message through: this lets the messages of a drop
// through, which is safe as a drop's block is read only within its bounds. False where the
// system has no such filter (before Windows 7) or refuses; drops from the same level come
// through either way.
bool LetDropsThrough(HWND window);

}  // namespace stamp
