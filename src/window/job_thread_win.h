// A window's job on its worker thread, from its start until the window's thread has joined it.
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

class JobThread;

// The one thread that runs a window's jobs, one after another, made at the first and ended with
// the window. A thread of its own for each job would leave each finished one's stack to the
// system until another thread ends (as Wine does), so that each job's stack, the pages its system
// calls wrote, would be resident beside the last one's while it runs; the worker's stack is
// written once.
class JobWorker final {
 public:
  JobWorker() = default;
  ~JobWorker();  // the thread ends: it runs no job then, as the window has joined its last
  JobWorker(const JobWorker&) = delete;
  JobWorker& operator=(const JobWorker&) = delete;

  // Hands the job to the thread, made now when it is the first; false, and the system's reason,
  // when it cannot be had.
  bool Run(JobThread& job, std::uint32_t& error);

 private:
  static DWORD WINAPI ThreadMain(void* self);

  // The window's thread makes the thread and writes job_ or ending_, then sets handed_; the
  // worker's thread reads them only once handed_ is set.
  HANDLE thread_ = nullptr;
  HANDLE handed_ = nullptr;   // a job, or the end, waits for the worker's thread
  JobThread* job_ = nullptr;  // the job handed, taken by the worker's thread
  bool ending_ = false;
};

// Ownership, where the two threads meet:
//   - the work is set by the window's thread before the job is handed to the worker and is then
//     the worker's thread's alone; that thread ends it, sets finished and then done, and touches
//     the job no more; the window's thread has its result only from Join.
//   - progress is shared: the worker's thread writes total, done and renamed, the window's thread
//     reads them for what it shows and for the last record, and writes stop (a close, the end of
//     the session).
//   - its box goes through JobBox.
class JobThread final {
 public:
  JobThread(HWND window, JobWorker& worker, std::unique_ptr<JobWork> work);
  ~JobThread();  // stops, abandons and joins a job that still runs
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

  // Hands the job to the worker; false, and the system's reason, when it cannot be had.
  bool Start(std::uint32_t& error);
  // Window's thread.
  void Stop() { progress_.stop = true; }
  void Abandon() { box_.Abandon(); }
  JobState state() const;
  // Waits for the job's end; gives its result once, the first time.
  JobEnd Join();
  const BatchProgress& progress() const { return progress_; }
  JobBox& box() { return box_; }

 private:
  friend class JobWorker;
  // The worker's thread: the job's work, to its end.
  void RunHere();

  HWND window_;
  JobWorker& worker_;
  std::unique_ptr<JobWork> work_;
  HANDLE done_ = nullptr;  // set when the work has ended; the job runs while it is not
  bool started_ = false;   // the window's thread: handed and not yet joined
  BatchProgress progress_;
  std::atomic<bool> finished_{false};
  JobBox box_;
};

}  // namespace stamp
