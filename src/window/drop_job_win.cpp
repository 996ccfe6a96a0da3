// A window's batch on a thread of its own: the thread owns the job's work until the window's
// thread joins it, and asks that thread for every box, so that each box is still modal to the
// window and no window is ever touched from the batch's thread.
#include "window/drop_job_win.h"

#include <utility>

#include "win/dropped_paths_win.h"
#include "win/fs_win.h"

namespace stamp {

BatchInput::BatchInput(BatchInput&& other) noexcept
    : drop_(std::exchange(other.drop_, nullptr)),
      dropped_(other.dropped_),
      paths_(std::move(other.paths_)) {}

BatchInput& BatchInput::operator=(BatchInput&& other) noexcept {
  if (this != &other) {
    if (drop_) DragFinish(drop_);
    drop_ = std::exchange(other.drop_, nullptr);
    dropped_ = other.dropped_;
    paths_ = std::move(other.paths_);
  }
  return *this;
}

BatchInput::~BatchInput() {
  if (drop_) DragFinish(drop_);
}

Batch BatchInput::Run(BatchRunner& runner, BatchProgress& progress, MessageBoxes& boxes,
                      RenameLog& log) {
  if (drop_) {
    // DroppedPaths ends the drop when it goes.
    const DroppedPaths dropped(std::exchange(drop_, nullptr));
    return runner.RunDropBatch(dropped.paths(), PathSource::kDrop, progress, boxes, log);
  }
  const std::vector<TextView> views(paths_.begin(), paths_.end());
  return runner.RunDropBatch(views, PathSource::kPaste, progress, boxes, log);
}

FailureList BatchInput::Refuse(std::uint32_t error) {
  FailureList failures;
  if (drop_) {
    const DroppedPaths dropped(std::exchange(drop_, nullptr));
    for (const TextView path : dropped.paths()) failures.Add(path, error);
  }
  for (const Text& path : std::exchange(paths_, {})) failures.Add(path, error);
  return failures;
}

std::size_t BatchInput::size() const { return drop_ ? dropped_ : paths_.size(); }

DropJob::DropJob(HWND window, std::unique_ptr<BatchInput> input, BatchRunner& runner)
    : window_(window),
      input_(std::move(input)),
      runner_(&runner),
      answered_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      abandoned_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

DropJob::DropJob(HWND window, TakeBackRecord record, Reversal how)
    : window_(window),
      record_(std::move(record)),
      how_(how),
      answered_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      abandoned_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

FailureList DropJob::RefuseInput(std::uint32_t error) {
  return input_ ? input_->Refuse(error) : FailureList();
}

DropJob::~DropJob() {
  if (thread_) {
    Stop();
    Abandon();
    Join();
  }
  if (answered_) CloseHandle(answered_);
  if (abandoned_) CloseHandle(abandoned_);
}

bool DropJob::Start(std::uint32_t& error) {
  error = 0;
  if (!answered_ || !abandoned_) {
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

DWORD WINAPI DropJob::ThreadMain(void* state) {
  auto& self = *static_cast<DropJob*>(state);
  if (self.runner_) {
    self.result_ = self.input_->Run(*self.runner_, self.progress_, self, self.renames_);
    self.input_.reset();
  } else {
    ItemFiles files;
    TakeBack(self.record_, self.how_, files, &self.progress_, self.result_);
  }
  self.renames_.Shrink();
  self.finished_.store(true, std::memory_order_release);
  // A hint: should the queue be full, the window's timer finds the job finished all the same.
  PostMessageW(self.window_, kJobDone, 0, 0);
  return 0;
}

void DropJob::Abandon() {
  if (abandoned_) SetEvent(abandoned_);
}

JobState DropJob::state() const {
  if (!boxTaken_ && boxPending_.load(std::memory_order_acquire)) return JobState::kAsksBox;
  return finished_.load(std::memory_order_acquire) ? JobState::kFinished : JobState::kRunning;
}

JobEnd DropJob::Join() {
  if (!thread_) return {};
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
  JobEnd end;
  end.failures = std::move(result_.failures);
  end.fellBack = std::move(result_.fellBack);
  end.renames = std::move(renames_);
  if (!runner_) end.record = std::move(record_);
  return end;
}

void DropJob::Show(TextView text, TextView title, UINT icon) {
  if (WaitForSingleObject(abandoned_, 0) == WAIT_OBJECT_0) return;
  box_ = {Text(text), Text(title), icon};
  boxPending_.store(true, std::memory_order_release);
  PostMessageW(window_, kJobNeedsBox, 0, 0);  // a hint, as kJobDone
  const HANDLE waits[] = {answered_, abandoned_};
  WaitForMultipleObjects(2, waits, FALSE, INFINITE);
}

const DropJob::BoxRequest* DropJob::TakeBox() {
  if (boxTaken_ || !boxPending_.load(std::memory_order_acquire)) return nullptr;
  boxTaken_ = true;
  return &box_;
}

void DropJob::AnswerBox() {
  boxTaken_ = false;
  boxPending_.store(false, std::memory_order_release);
  SetEvent(answered_);
}

}  // namespace stamp
