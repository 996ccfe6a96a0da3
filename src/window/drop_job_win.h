// A batch that a window runs beside it, on a thread of its own: one drop (or paste) taken whole.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/batch.h"
#include "core/batch_queue.h"
#include "core/rename_log.h"
#include "win/ui_win.h"

namespace stamp {

class BatchRunner;

// What a batch takes: a drop's block as the shell gave it, which its thread reads and ends; or
// paths already read (a paste).
class BatchInput final : public QueuedWork {
 public:
  // The count of a drop is the shell's, read once.
  explicit BatchInput(HDROP drop)
      : drop_(drop), dropped_(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0)) {}
  explicit BatchInput(std::vector<Text> paths) : paths_(std::move(paths)) {}
  BatchInput(BatchInput&& other) noexcept;
  BatchInput& operator=(BatchInput&& other) noexcept;
  BatchInput(const BatchInput&) = delete;
  BatchInput& operator=(const BatchInput&) = delete;
  // A drop's block is ended (DragFinish) with its input, whether it was taken or not.
  ~BatchInput() override;
  std::size_t size() const override;

  // Runs runner over the paths in their order, keeping each rename in log; a drop's block is
  // ended after.
  Batch Run(BatchRunner& runner, BatchProgress& progress, MessageBoxes& boxes, RenameLog& log);
  // Each path listed with error, as when the batch could not start; ends a drop's block.
  FailureList Refuse(std::uint32_t error);

 private:
  HDROP drop_ = nullptr;
  std::size_t dropped_ = 0;
  std::vector<Text> paths_;
};

// What a window's batch runs: the program's route over the paths, on the batch's thread, with
// its boxes shown by the window's thread through boxes.
class BatchRunner {
 public:
  // source: a drop's block (kDrop), or a paste's paths (kPaste).
  virtual Batch RunDropBatch(std::span<const TextView> paths, PathSource source,
                             BatchProgress& progress, MessageBoxes& boxes, RenameLog& log) = 0;

 protected:
  ~BatchRunner() = default;
};

// The window's own messages. Anyone may post them: each is acted on only when the job says so,
// and each is a hint only: the window's timer looks at the job as well, should one be lost.
constexpr UINT kJobNeedsBox = WM_APP + 1;  // the batch waits for its box to be answered
constexpr UINT kJobDone = WM_APP + 2;      // the batch's thread has ended its work

// One batch of a window, from the moment it starts until the window's thread has joined it.
//
// Ownership, where the two threads meet:
//   - input, runner and the record a reversal turns are set by the window's thread before the
//     thread starts and are then the thread's alone; the thread writes its result and then sets
//     finished, and the window's thread has the result only from Join.
//   - progress is shared: the thread writes total and done, the window's thread reads them for
//     what it shows and writes stop (a close, the end of the session).
//   - a box: the thread fills the request and sets boxPending, then posts kJobNeedsBox and waits;
//     the window's thread shows the request it finds in the job (TakeBox) and answers it
//     (AnswerBox). Abandon releases a waiting thread without an answer, when no box may be
//     shown any more (the program ends).
class DropJob final : private MessageBoxes {
 public:
  DropJob(HWND window, std::unique_ptr<BatchInput> input, BatchRunner& runner);
  // A job that turns record the way how says.
  DropJob(HWND window, TakeBackRecord record, Reversal how);
  ~DropJob();  // stops, abandons and joins a thread that still runs
  DropJob(const DropJob&) = delete;
  DropJob& operator=(const DropJob&) = delete;

  // Starts the thread; false, and the system's reason, when it cannot be had.
  bool Start(std::uint32_t& error);
  // Window's thread.
  void Stop() { progress_.stop = true; }
  void Abandon();
  JobState state() const;
  // Waits for the thread; gives its result once, the first time.
  JobEnd Join();
  const BatchProgress& progress() const { return progress_; }
  // The box the batch waits on, or nullptr; taken once.
  struct BoxRequest {
    Text text;
    Text title;
    UINT icon;
  };
  const BoxRequest* TakeBox();
  void AnswerBox();
  // When the thread could not start: its paths, listed with the reason, or the record again.
  FailureList RefuseInput(std::uint32_t error);
  TakeBackRecord TakeRecord() { return std::move(record_); }

 private:
  static DWORD WINAPI ThreadMain(void* self);
  // The batch's thread: hands the box to the window's thread and waits for its answer.
  void Show(TextView text, TextView title, UINT icon) override;

  HWND window_;
  std::unique_ptr<BatchInput> input_;
  BatchRunner* runner_ = nullptr;
  TakeBackRecord record_;  // the record a reversal turns
  Reversal how_ = Reversal::kTakeBack;
  RenameLog renames_;
  HANDLE thread_ = nullptr;
  BatchProgress progress_;
  Batch result_;
  std::atomic<bool> finished_{false};
  BoxRequest box_;
  std::atomic<bool> boxPending_{false};
  bool boxTaken_ = false;  // window's thread: the box is shown now
  HANDLE answered_ = nullptr;
  HANDLE abandoned_ = nullptr;
};

}  // namespace stamp
