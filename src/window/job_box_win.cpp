// Each box of a job is shown on the window's thread, so that it is still modal to the window and
// no window is ever touched from the job's thread.
#include "window/job_box_win.h"

namespace stamp {

JobBox::JobBox(HWND window)
    : window_(window),
      answered_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      abandoned_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

JobBox::~JobBox() {
  if (answered_) CloseHandle(answered_);
  if (abandoned_) CloseHandle(abandoned_);
}

void JobBox::Show(TextView text, TextView title, UINT icon) {
  if (WaitForSingleObject(abandoned_, 0) == WAIT_OBJECT_0) return;
  request_ = {Text(text), Text(title), icon};
  pending_.store(true, std::memory_order_release);
  PostMessageW(window_, kJobNeedsBox, 0, 0);
  const HANDLE waits[] = {answered_, abandoned_};
  WaitForMultipleObjects(2, waits, FALSE, INFINITE);
}

std::optional<JobBox::Request> JobBox::Take() {
  if (!asks()) return std::nullopt;
  taken_ = true;
  return request_;
}

void JobBox::Answer() {
  taken_ = false;
  pending_.store(false, std::memory_order_release);
  SetEvent(answered_);
}

void JobBox::Abandon() {
  if (abandoned_) SetEvent(abandoned_);
}

}  // namespace stamp
