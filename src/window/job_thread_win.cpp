// The worker owns a job's work from its start until the window's thread joins it.
#include "window/job_thread_win.h"

#include <utility>

#include "win/thread_values_win.h"

namespace stamp {

JobWorker::~JobWorker() {
  if (!thread_) return;
  ending_ = true;
  SetEvent(handed_);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  CloseHandle(handed_);
}

bool JobWorker::Run(JobThread& job, std::uint32_t& error) {
  error = 0;
  if (!thread_) {
    if (!handed_) handed_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The batch's calls nest a few frames deep, never through a window or a box of its own: a
    // small reserved stack is room enough, and a process's default reserve is not made for it.
    constexpr SIZE_T kStackReserve = 256 * 1024;
    if (handed_) {
      thread_ = CreateThread(nullptr, kStackReserve, ThreadMain, this,
                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    }
    if (!thread_) {
      error = GetLastError();
      return false;
    }
  }
  job_ = &job;
  SetEvent(handed_);
  return true;
}

DWORD WINAPI JobWorker::ThreadMain(void* state) {
  auto& self = *static_cast<JobWorker*>(state);
  for (;;) {
    WaitForSingleObject(self.handed_, INFINITE);
    if (self.ending_) return 0;
    std::exchange(self.job_, nullptr)->RunHere();
  }
}

JobThread::JobThread(HWND window, JobWorker& worker, std::unique_ptr<JobWork> work)
    : window_(window),
      worker_(worker),
      work_(std::move(work)),
      done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      box_(window) {}

JobThread::~JobThread() {
  if (started_) {
    Stop();
    Abandon();
    Join();
  }
  if (done_) CloseHandle(done_);
}

bool JobThread::Start(std::uint32_t& error) {
  error = 0;
  if (!box_.ready() || !done_) {
    error = GetLastError();
    return false;
  }
  started_ = worker_.Run(*this, error);
  return started_;
}

void JobThread::RunHere() {
  work_->Run(progress_, box_);
  // The buffers and caches the work made on the thread end with it, before the window learns
  // that it is done: a program that runs many batches keeps none of theirs.
  ThreadSlot::EndThread();
  finished_.store(true, std::memory_order_release);
  // Once done is set the window's thread may join the job and let it go: nothing of it is
  // touched after.
  const HWND window = window_;
  SetEvent(done_);
  // A hint: should the queue be full, the window's timer finds the job finished all the same.
  PostMessageW(window, kJobDone, 0, 0);
}

JobState JobThread::state() const {
  if (box_.asks()) return JobState::kAsksBox;
  return finished_.load(std::memory_order_acquire) ? JobState::kFinished : JobState::kRunning;
}

JobEnd JobThread::Join() {
  if (!started_) return {};
  WaitForSingleObject(done_, INFINITE);
  started_ = false;
  return work_->End();
}

}  // namespace stamp
