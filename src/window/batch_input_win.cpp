// A drop's block is read on the batch's thread, once, by the bounded reader; the window's thread
// only counts it, by the same reader.
#include "window/batch_input_win.h"

#include <utility>

#include "win/dropped_paths_win.h"

namespace stamp {

BatchInput::BatchInput(HDROP drop) : drop_(drop), dropped_(DroppedPaths::Count(drop)) {}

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

}  // namespace stamp
