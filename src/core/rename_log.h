// The renames a batch made, kept so that the window can take the batch back, and as compactly as
// the paths were given: each rename as its folder (written once for a run of renames in one
// folder), its old name, and the part of the name that changed (written once for a run of
// renames that inserted or removed the same text, as a stamp of one time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/item_facts.h"
#include "core/path.h"

namespace stamp {

class RenameLog {
 public:
  // from and to name one item before and after its rename, in one folder; id is the item's
  // identity, which a take-back checks at the name before it turns it.
  void Add(TextView from, TextView to, ItemId id = {});
  // The identity of the item of rename i, in the batch's order.
  const ItemId& id(std::size_t i) const { return ids_[i]; }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // The memory the log holds, in bytes.
  std::size_t bytes() const {
    return units_.capacity() * sizeof(char16_t) + ids_.capacity() * sizeof(ItemId);
  }
  // Before a batch of these paths: room for their records at once, so that the log is not
  // copied as it grows. The room is each path's whole text and a stamp's more, beyond what a
  // record takes; what no record reaches is never written, and Shrink gives it back.
  void Reserve(std::span<const TextView> paths);
  // Once the batch is done: the log keeps no more memory than its records take.
  void Shrink() {
    units_.shrink_to_fit();
    ids_.shrink_to_fit();
  }

  // The renames in the batch's order, each as its old path and its new one.
  std::vector<std::pair<Text, Text>> InOrder() const;

 private:
  // Reads the rename whose record ends at end; gives where the one before it ends.
  std::size_t Read(std::size_t end, Text& from, Text& to) const;

  // Each record: the old name, the texts it is the first to use (its folder, the changed part),
  // then a trailer of fixed size that says where those texts are and how long the record is.
  std::u16string units_;
  std::vector<ItemId> ids_;
  std::size_t count_ = 0;
  std::size_t folderAt_ = 0, folderLength_ = 0;
  std::size_t changedAt_ = 0, changedLength_ = 0;
};

// Where one rename of a batch stands now: at the name the batch gave it (done, or a take-back
// could not reverse it) or at its old name again (taken back, or a put-back could not redo it).
enum class RenameState : std::uint8_t { kDone, kTakenBack, kNotTakenBack, kNotPutBack };

// Which way a window's last batch is turned: its names taken back, or put back again.
enum class Reversal : std::uint8_t { kTakeBack, kPutBack };

// The last batch of a window that renamed anything, with where each of its renames stands, so
// that a take-back retries exactly what could not be taken back and a put-back redoes exactly
// what was taken back.
class TakeBackRecord {
 public:
  TakeBackRecord() = default;
  explicit TakeBackRecord(RenameLog log) : log_(std::move(log)), states_(log_.size()) {}
  bool empty() const { return log_.empty(); }
  std::size_t size() const { return log_.size(); }
  const RenameLog& log() const { return log_; }
  RenameState state(std::size_t i) const { return states_[i]; }
  const ItemId& id(std::size_t i) const { return log_.id(i); }
  void Set(std::size_t i, RenameState state) { states_[i] = state; }
  // How many renames the reversal would turn: those at the batch's names for a take-back, those
  // at their old names for a put-back.
  std::size_t Count(Reversal how) const;
  // Some of them are there because the last try that way failed on them.
  bool Retries(Reversal how) const;

 private:
  RenameLog log_;
  std::vector<RenameState> states_;
};

inline bool AtNewName(RenameState state) {
  return state == RenameState::kDone || state == RenameState::kNotTakenBack;
}

}  // namespace stamp
