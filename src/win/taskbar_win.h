// The progress of a long batch on the window's taskbar button, where the system offers it.
#pragma once

#include <windows.h>

#include <cstddef>

struct ITaskbarList3;

namespace stamp {

class TaskbarProgress {
 public:
  TaskbarProgress() = default;
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // Shows done of total on window's button; the first call looks for the system's taskbar
  // object, and where there is none nothing is shown, now or later.
  void Show(HWND window, std::size_t done, std::size_t total);
  // Takes the progress off the button.
  void End(HWND window);

 private:
  ITaskbarList3* list_ = nullptr;
  bool looked_ = false;
};

}  // namespace stamp
