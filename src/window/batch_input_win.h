// The paths of one drop or paste while it waits its turn, and what its batch runs over them.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <span>
#include <vector>

#include "core/batch.h"
#include "core/batch_paths.h"
#include "core/batch_queue.h"
#include "core/rename_log.h"
#include "win/message_box_win.h"

namespace stamp {

// What a window's batch runs: the program's route over the paths, on the batch's thread, with
// its boxes shown by the window's thread through boxes.
class BatchRunner {
 public:
  // source: a drop's block (kDrop), or a paste's paths (kPaste).
  virtual Batch RunDropBatch(BatchPaths paths, PathSource source, BatchProgress& progress,
                             MessageBoxes& boxes, RenameLog& log) = 0;

 protected:
  ~BatchRunner() = default;
};

// What a batch takes: a drop's block as the shell gave it, which its thread reads and ends; or
// paths already read (a paste).
class BatchInput final : public QueuedWork {
 public:
  // The count of a drop is read once, within the block's bounds as its paths are.
  explicit BatchInput(HDROP drop);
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

}  // namespace stamp
