// Which paths of a batch are folders that hold its other paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/batch_paths.h"
#include "core/path.h"

namespace stamp {

// Which paths of a batch are folders that hold other paths of it, found from the texts alone,
// with case folded as the file system folds it: each path looks up the folders above it in a
// hash set of the batch's texts, in time linear in the texts' length, so that a batch of plain
// files pays one hash a path for finding that nothing holds anything.
class Nesting {
 public:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  explicit Nesting(BatchPaths paths);
  bool any() const { return !holder_.empty(); }
  // The nearest path of the batch that holds paths[i], or kNone.
  std::uint32_t Holder(std::size_t i) const { return any() ? holder_[i] : kNone; }
  bool HoldsOthers(std::size_t i) const { return any() && holds_[i]; }

 private:
  std::vector<std::uint32_t> holder_;  // empty when no path holds another
  std::vector<bool> holds_;
};

}  // namespace stamp
