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

#include "core/batch_paths.h"
#include "core/item_facts.h"
#include "core/path.h"

namespace stamp {

class RenameLog {
 public:
  // Made, moved and let go of in one place, not again at each of the window's jobs that hand
  // a log on.
  RenameLog();
  RenameLog(const RenameLog&) = default;
  RenameLog(RenameLog&&) noexcept;
  RenameLog& operator=(const RenameLog&) = default;
  RenameLog& operator=(RenameLog&&) noexcept;
  ~RenameLog();
  // from and to name one item before and after its rename, in one folder; id is the item's
  // identity, which a take-back checks at the name before it turns it.
  void Add(TextView from, TextView to, ItemId id = {});
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // The memory the log holds, in bytes.
  std::size_t bytes() const;
  // Before a batch of these paths (an empty one is not taken): the room its records are expected
  // to take, so that the first piece of the log is sized to them. The expectation is each path's
  // name and the record's own units, and its folder where it changes from the path before; a
  // record that finds no room goes into a new piece, sized to what the records so far take a
  // rename.
  void Reserve(BatchPaths paths);
  // Once the batch is done: the log keeps no more memory than its records take, beyond a piece's
  // few units. Only its last piece is ever copied.
  void Shrink();

  // The renames in the batch's order, each as its old path and its new one.
  std::vector<std::pair<Text, Text>> InOrder() const;
  // The identities of the renames' items, in the batch's order.
  std::vector<ItemId> Identities() const;

 private:
  // The log is kept in pieces that are never copied as it grows, so that a batch's record is
  // resident once, however long; a record lies in one piece, and is written against the record
  // before it in its piece (the folder and the changed part only where they differ, the old name
  // after the start it shares and before the end it shares, the item's file ID as its difference
  // from the one before), in bytes, each number and each UTF-16 unit in as few bytes as it needs,
  // so that a piece is read alone, from its start, and a rename of a drop's paths takes a few
  // bytes. A full piece takes 1 MiB: a block that size is the system's own mapping, not the
  // heap's (a 64-bit Windows heap maps apart a block of more than about 1,020 KiB), so that a log
  // let go gives its memory back to the system and the heap keeps none of it; a batch's first
  // piece is sized to what it expects, so that a small batch takes no more.
  static constexpr std::size_t kBytesAPiece = std::size_t{1} << 20;

  // A new piece with room for at least the given bytes.
  void AddPiece(std::size_t needed);

  std::vector<std::string> pieces_;
  // The items' volumes' serial numbers, once for each run of renames on one volume, by the run's
  // first rename.
  std::vector<std::pair<std::size_t, std::uint32_t>> volumes_;
  std::size_t count_ = 0;
  std::size_t bytes_ = 0;  // written in all pieces
  // What Reserve expects of the records to come: their bytes, and how many.
  std::size_t expectedBytes_ = 0, expectedCount_ = 0;
  // What the last record in the last piece holds: its folder, its item's file ID, its changed
  // part, its old name and the lengths of the start and the end its two names share.
  std::uint64_t lastFile_ = 0;
  std::size_t lastStart_ = 0, lastEnd_ = 0;
  Text lastFolder_, lastChanged_, lastName_;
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
  TakeBackRecord();
  explicit TakeBackRecord(RenameLog log);
  TakeBackRecord(const TakeBackRecord&) = default;
  TakeBackRecord(TakeBackRecord&&) noexcept;
  TakeBackRecord& operator=(const TakeBackRecord&) = default;
  TakeBackRecord& operator=(TakeBackRecord&&) noexcept;
  ~TakeBackRecord();
  bool empty() const { return states_.empty(); }
  std::size_t size() const { return states_.size(); }
  const RenameLog& log() const { return log_; }
  RenameState state(std::size_t i) const { return states_[i]; }
  void Set(std::size_t i, RenameState state) { states_[i] = state; }
  // How many renames the reversal would turn: those at the batch's names for a take-back, those
  // at their old names for a put-back.
  std::size_t Count(Reversal how) const;
  // Some of them are there because the last try that way failed on them.
  bool Retries(Reversal how) const;
  // The record is about to give way to a new one: its renames go, and where they stand stays,
  // for what the menu counts until then. It can no longer be turned.
  void LetGoOfRenames() { log_ = RenameLog(); }

 private:
  RenameLog log_;
  std::vector<RenameState> states_;
};

inline bool AtNewName(RenameState state) {
  return state == RenameState::kDone || state == RenameState::kNotTakenBack;
}

}  // namespace stamp
