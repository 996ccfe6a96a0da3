// What a batch decides of its paths before its first rename: the text each is worked on as, and
// those it leaves: a repeat of an item given before, the program's own files, a relative path
// from a drop or the clipboard.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <span>
#include <utility>
#include <vector>

#include "core/batch_files.h"
#include "core/batch_paths.h"
#include "core/errors.h"

namespace stamp {

// The program's own files (its exe and its settings file) and every folder that holds them: a
// batch leaves them as they are, as renaming them would take the program its own settings for
// every later path. A path is one of them by its one spelling, or, whatever drive letter or
// share it goes through, by its identity: only a path whose last name is one of theirs can be,
// so that only such a path costs a read, and their own identities are read once, when the
// first such path is met.
class OwnFiles {
 public:
  OwnFiles(std::span<const Text> files, Identities& identities);
  // Whether path, of the given folded hash (FoldedHashOf), is one of them; known is path's
  // identity when it was read already, and is set when this reads it.
  bool Holds(std::uint64_t hash, TextView path, Read<ItemId>& known, bool& read);

 private:
  struct Own {
    std::uint64_t hash;
    Text text;
    bool read = false;
    Read<ItemId> id;
  };
  std::vector<Own> own_;
  Identities& identities_;
};

// A batch's paths as it works on them: each in its one spelling (CanonicalPath), taken to its
// long form before the first rename where the source asks for it (every path of a command line
// or a paste, a drop's only where a name may be a short one), so that the repeats, the nesting
// and the program's own files are found on the names the items bear. Two paths of one folded
// text are one item unless their identities differ (names that differ only in case, in a folder
// that tells them apart); a batch over more than one root (two drive letters may be one volume)
// merges the paths of one last name that are one item. Most dropped paths need no change and
// stay views into the drop's block; only the others are copied.
class BatchItems {
 public:
  // The verdict of a path that names an item given before: the first takes its turn, this one
  // none, and it is not listed.
  static constexpr std::uint32_t kMerged = ~std::uint32_t{0};

  BatchItems(BatchPaths given, PathSource source, BatchFiles& files,
             std::span<const Text> ownFiles);
  // The texts the batch works on; empty for a path it does not take.
  BatchPaths items() const { return items_; }
  // 0 for a path the batch takes; kMerged; or the reason the path is left unchanged and listed.
  std::uint32_t Verdict(std::size_t i) const;
  // The path's spelling was changed beyond its separators ("\\?\", ".", "..", a doubled "\",
  // the drive letter's case): the report names it as it was given.
  bool Respelled(std::size_t i) const;

 private:
  void Set(std::size_t i, TextView text);
  void Leave(std::size_t i, std::uint32_t verdict);
  const Read<ItemId>& IdentityOf(std::size_t i);
  bool SameItem(std::size_t a, std::size_t b);
  void MergeAcrossRoots(std::vector<std::pair<std::size_t, std::uint32_t>>& found);

  BatchFiles& files_;
  BatchPaths given_;
  BatchPaths items_;
  std::vector<TextView> copy_;
  std::deque<Text> owned_;  // a deque, so that the views into it stay valid as it grows
  std::vector<std::pair<std::size_t, std::uint32_t>> left_;  // by index, in the batch's order
  std::vector<std::size_t> respelled_;                       // in the batch's order
  // The identities read, by index: only for the paths whose text could not decide.
  std::unordered_map<std::size_t, Read<ItemId>> identities_;
};

}  // namespace stamp
