// What a batch decides of its paths from their texts before its first rename: the text each is
// worked on as, and those it leaves: a repeat of an item given before, the program's own files,
// a relative path from a drop or the clipboard.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <utility>
#include <vector>

#include "core/batch.h"

namespace stamp {

// The program's own files (its exe and its settings file) and every folder that holds them, by
// their texts as the file system compares them: a batch leaves them as they are, as renaming
// them would take the program its own settings for every later path.
class OwnFiles {
 public:
  explicit OwnFiles(std::span<const Text> files);
  // Whether path, of the given folded hash (FoldedHashOf), is one of them.
  bool Holds(std::uint64_t hash, TextView path) const;

 private:
  std::vector<std::pair<std::uint64_t, Text>> texts_;
};

// A batch's paths as it works on them (ItemPath), each taken to its long form before the first
// rename where the source asks for it (every path of a command line or a paste, a drop's only
// where a name may be a short one), so that the repeats, the nesting and the program's own files
// are found on the names the items bear. Most dropped paths need no change and stay views into
// the drop's block; only the others are copied.
class BatchItems {
 public:
  // The verdict of a path that names an item given before: the first takes its turn, this one
  // none, and it is not listed.
  static constexpr std::uint32_t kMerged = ~std::uint32_t{0};

  BatchItems(std::span<const TextView> given, PathSource source, LongNames& longNames,
             std::span<const Text> ownFiles);
  // The texts the batch works on; empty for a path it does not take.
  std::span<const TextView> items() const { return items_; }
  // 0 for a path the batch takes; kMerged; or the reason the path is left unchanged and listed.
  std::uint32_t Verdict(std::size_t i) const;

 private:
  void Set(std::size_t i, TextView text);
  void Leave(std::size_t i, std::uint32_t verdict);

  std::span<const TextView> given_;
  std::span<const TextView> items_;
  std::vector<TextView> copy_;
  std::deque<Text> owned_;  // a deque, so that the views into it stay valid as it grows
  std::vector<std::pair<std::size_t, std::uint32_t>> left_;  // by index, in the batch's order
};

}  // namespace stamp
