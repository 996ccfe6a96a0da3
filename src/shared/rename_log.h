// The renames a batch made, kept so that the window can take the batch back, and as compactly as
// the paths were given: each rename as its folder (written once for a run of renames in one
// folder), its old name, and the part of the name that changed (written once for a run of
// renames that inserted or removed the same text, as a stamp of one time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "path.h"

namespace stamp {

class RenameLog {
 public:
  // from and to name one item before and after its rename, in one folder.
  void Add(TextView from, TextView to);
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // The memory the log holds, in bytes.
  std::size_t bytes() const { return units_.capacity() * sizeof(char16_t); }
  // Once the batch is done: the log keeps no more memory than its records take.
  void Shrink() { units_.shrink_to_fit(); }

  // The renames, the last first, each as the pair that takes it back: the path the rename gave,
  // and the path it took it from.
  template <typename Take>
  void TakeBackInTurn(Take take) const {
    for (std::size_t end = units_.size(); end > 0;) {
      Text from, to;
      end = Read(end, from, to);
      take(TextView(to), TextView(from));
    }
  }

 private:
  // Reads the rename whose record ends at end; gives where the one before it ends.
  std::size_t Read(std::size_t end, Text& from, Text& to) const;

  // Each record: the old name, the texts it is the first to use (its folder, the changed part),
  // then a trailer of fixed size that says where those texts are and how long the record is.
  std::u16string units_;
  std::size_t count_ = 0;
  std::size_t folderAt_ = 0, folderLength_ = 0;
  std::size_t changedAt_ = 0, changedLength_ = 0;
};

}  // namespace stamp
