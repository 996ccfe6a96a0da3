// A window's job on a thread of its own, from its start until the window's thread has joined it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/batch_queue.h"
#include "core/progress.h"
#include "window/job_box_win.h"

namespace stamp {

// The window's own message that the job's thread has ended its work: a hint, as kJobNeedsBox.
constexpr UINT kJobDone = WM_APP + 2;

// What a job does on its thread, and what it gives back once joined: a batch or a reversal.
class JobWork {
 public:
  virtual ~JobWork() = default;
  // The job's thread.
  virtual void Run(BatchProgress& progress, MessageBoxes& boxes) = 0;
  // The window's thread, once the thread has ended.
  virtual JobEnd End() = 0;
};

// Ownership, where the two threads meet:
//   - the work is set by the window's thread before the thread starts and is then the thread's
//     alone; the thread ends it and then sets finished, and the window's thread has its result
//     only from Join.
//   - progress is shared: the thread writes total and done, the window's thread reads them for
//     what it shows and writes stop (a close, the end of the session).
//   - its box goes through JobBox.
class JobThread final {
 public:
  JobThread(HWND window, std::unique_ptr<JobWork> work);
  ~JobThread();  // stops, abandons and joins a thread that still runs
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

  // Starts the thread; false, and the system's reason, when it cannot be had.
  bool Start(std::uint32_t& error);
  // Window's thread.
  void Stop() { progress_.stop = true; }
  void Abandon() { box_.Abandon(); }
  JobState state() const;
  // Waits for the thread; gives its result once, the first time.
  JobEnd Join();
  const BatchProgress& progress() const { return progress_; }
  JobBox& box() { return box_; }

 private:
  static DWORD WINAPI ThreadMain(void* self);

  HWND window_;
  std::unique_ptr<JobWork> work_;
  HANDLE thread_ = nullptr;
  BatchProgress progress_;
  std::atomic<bool> finished_{false};
  JobBox box_;
};

}  // namespace stamp
