// A drop's names as the shell's block holds them: one after another, each ended by a 0, given to
// a batch through the table of where each starts, as a drop's reader gives them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/batch_paths.h"
#include "core/path.h"

namespace stamp {

class DropBlock {
 public:
  template <typename Names>
  explicit DropBlock(const Names& names) {
    starts_.push_back(0);
    for (const auto& name : names) {
      block_.append(name).push_back(u'\0');
      starts_.push_back(static_cast<std::uint32_t>(block_.size()));
    }
  }
  DropBlock(const DropBlock&) = delete;
  DropBlock& operator=(const DropBlock&) = delete;
  BatchPaths paths() const { return BatchPaths(block_.data(), starts_); }

 private:
  Text block_;
  std::vector<std::uint32_t> starts_;
};

}  // namespace stamp
