// The thread owns the job's work until the window's thread joins it.
#include "window/job_thread_win.h"

#include <utility>

#include "win/thread_values_win.h"

namespace stamp {

JobThread::JobThread(HWND window, std::unique_ptr<JobWork> work)
    : window_(window), work_(std::move(work)), box_(window) {}

JobThread::~JobThread() {
  if (thread_) {
    Stop();
    Abandon();
    Join();
  }
}

bool JobThread::Start(std::uint32_t& error) {
  error = 0;
  if (!box_.ready()) {
    error = GetLastError();
    return false;
  }
  // The batch's calls nest a few frames deep, never through a window or a box of its own: a
  // small reserved stack is room enough, and a process's default reserve is not made for it.
  constexpr SIZE_T kStackReserve = 256 * 1024;
  thread_ = CreateThread(nullptr, kStackReserve, ThreadMain, this,
                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread_) error = GetLastError();
  return thread_ != nullptr;
}

DWORD WINAPI JobThread::ThreadMain(void* state) {
  auto& self = *static_cast<JobThread*>(state);
  self.work_->Run(self.progress_, self.box_);
  // The buffers and caches the work made on this thread end with it, before the window learns
  // that it is done: a program that runs many batches keeps none of theirs.
  ThreadSlot::EndThread();
  self.finished_.store(true, std::memory_order_release);
  // A hint: should the queue be full, the window's timer finds the job finished all the same.
  PostMessageW(self.window_, kJobDone, 0, 0);
  return 0;
}

JobState JobThread::state() const {
  if (box_.asks()) return JobState::kAsksBox;
  return finished_.load(std::memory_order_acquire) ? JobState::kFinished : JobState::kRunning;
}

JobEnd JobThread::Join() {
  if (!thread_) return {};
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
  return work_->End();
}

}  // namespace stamp
