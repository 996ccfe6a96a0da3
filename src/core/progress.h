// How far a batch that runs beside its window is, and the window's request that it stop: the
// only state the batch's thread and the window's thread both touch while the batch runs.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/path.h"

namespace stamp {

// Written by the batch (total, done, renamed) and read by the window's thread (its timer, its
// poll of the job); stop is written by the window (it was closed, or the session ends) and read
// by the batch between two paths.
struct BatchProgress {
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> total{0};
  std::atomic<std::size_t> done{0};
  // The batch has recorded a rename: the record of the batch before it will not be kept.
  std::atomic<bool> renamed{false};
};

// How far a batch is, as its window shows it: "123 / 5,000 件".
Text ProgressText(std::size_t done, std::size_t total);

}  // namespace stamp
