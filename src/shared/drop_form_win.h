// The main window of each program: a fixed form whose frame takes dropped files and folders,
// and the reading of a drop.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "batch.h"
#include "ui_win.h"

namespace stamp {

class DropFormHandler {
 public:
  // The form's window once it exists, and nullptr when it is gone: messages are owned by it.
  virtual void OnWindow(HWND hwnd) = 0;
  // The paths of one drop, in the order the shell delivered them. Runs on the batch's own
  // thread, which counts its paths in progress and stops when it asks; the batch's boxes go
  // through ShowMessage, which has the window's thread show them.
  virtual void OnDrop(const std::vector<TextView>& paths, BatchProgress& progress) = 0;
  // The window was closed during a batch that had ended its last path by then: the drops that
  // waited behind it are reported as the batch would have reported them.
  virtual void OnLeftByClose(const FailureList& left) = 0;
  virtual void OnCommand(HWND hwnd, int id) = 0;

 protected:
  ~DropFormHandler() = default;
};

// The handler of a program's window over that program's platform, whose boxes are owned by
// the window and which shows a batch's failures: each drop goes to Drop, over the platform. A
// window with buttons derives from it and answers OnCommand.
template <typename Platform, auto Drop>
class PlatformDropForm : public DropFormHandler {
 public:
  explicit PlatformDropForm(Platform& platform) : platform_(platform) {}
  void OnWindow(HWND hwnd) override { platform_.owner = hwnd; }
  void OnDrop(const std::vector<TextView>& paths, BatchProgress& progress) override {
    Drop(platform_, paths, &progress);
  }
  void OnLeftByClose(const FailureList& left) override { platform_.ShowFailures(left); }
  void OnCommand(HWND, int) override {}

 protected:
  ~PlatformDropForm() = default;
  Platform& platform_;
};

struct DropFormDesign {
  const wchar_t* className;
  WindowLayout layout;
  int frameId;
  int defaultButtonId;  // pressed by Enter; 0 when the form has no button
};

// Registers the class, creates and shows the form; the caller runs the message loop.
HWND ShowDropForm(const DropFormDesign& design, DropFormHandler& handler, int show);

// Makes the group box the only drop target of its window. A group box is transparent to hit
// tests, so the shell would give its drops to the window behind it; the frame answers them
// itself and hands WM_DROPFILES to its parent.
// The frame also lets drops through its message filter (LetDropsThrough).
void MakeDropFrame(HWND frame);

// Run as administrator, a window gets no message from a program of lower integrity, such as
// Explorer, unless its filter lets the message through: this lets the messages of a drop
// through, which is safe as a drop's block is read only within its bounds. False where the
// system has no such filter (before Windows 7) or refuses; drops from the same level come
// through either way.
bool LetDropsThrough(HWND window);

// The paths of one drop, read in place from the shell's block in one pass (DragQueryFileW
// walks the block from its start for every index, which makes a large drop quadratic), and
// never beyond the block: a malformed block gives no path, and a name that the block's end cuts
// short is left out. It touches no window, so any thread may read a drop. The views stay valid
// while this lives; it ends the drop with DragFinish.
class DroppedPaths {
 public:
  explicit DroppedPaths(HDROP drop);
  ~DroppedPaths();
  DroppedPaths(const DroppedPaths&) = delete;
  DroppedPaths& operator=(const DroppedPaths&) = delete;
  const std::vector<TextView>& paths() const { return views_; }

 private:
  HDROP drop_;
  const void* block_ = nullptr;
  std::vector<Text> converted_;  // the paths of an ANSI block, in UTF-16
  std::vector<TextView> views_;
};

}  // namespace stamp
