// The handshake by which a job's thread has the window's thread show its box.
#pragma once

#include <windows.h>

#include <atomic>
#include <optional>

#include "core/path.h"
#include "win/message_box_win.h"

namespace stamp {

// The window's own message that a job waits for its box. Anyone may post it: it is a hint
// only, acted on when the job says so, and the window's timer looks at the job as well, should
// one be lost.
constexpr UINT kJobNeedsBox = WM_APP + 1;

// The thread fills the request and sets it pending, posts kJobNeedsBox and waits; the window's
// thread takes the request (a copy, which outlives the job) and answers it. Abandon releases a
// waiting thread without an answer, when no box may be shown any more (the program ends).
class JobBox final : public MessageBoxes {
 public:
  struct Request {
    Text text;
    Text title;
    UINT icon;
  };

  explicit JobBox(HWND window);
  ~JobBox();
  JobBox(const JobBox&) = delete;
  JobBox& operator=(const JobBox&) = delete;
  // Its events were had: the job may start.
  bool ready() const { return answered_ && abandoned_; }

  // The job's thread: hands the box to the window's thread and waits for its answer.
  void Show(TextView text, TextView title, UINT icon) override;
  // Window's thread.
  bool asks() const { return !taken_ && pending_.load(std::memory_order_acquire); }
  // The box the job waits on, or nothing; taken once.
  std::optional<Request> Take();
  void Answer();
  void Abandon();

 private:
  HWND window_;
  Request request_;
  std::atomic<bool> pending_{false};
  bool taken_ = false;  // window's thread: the box is shown now
  HANDLE answered_ = nullptr;
  HANDLE abandoned_ = nullptr;
};

}  // namespace stamp
