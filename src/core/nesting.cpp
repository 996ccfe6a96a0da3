// Finding the folders of a batch that hold its other paths, from the texts alone.
#include "core/nesting.h"

#include <utility>

namespace stamp {

namespace {

// The batch's texts by their folded hash, in open addressing: a slot holds a path's index, and
// of paths that are one name to the file system, the last in the batch's order. Its slots are
// two thirds full at most, and hold no hashes: a batch's paths differ in length or soon in their
// texts, and the table is a transient of the batch's start, when its peak memory is reached.
class TextSet {
 public:
  explicit TextSet(BatchPaths paths)
      : paths_(paths), slots_(PathSlotsFor(paths.size()), Nesting::kNone) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      slots_[Probe(FoldedHashOf(paths[i]), paths[i])] = static_cast<std::uint32_t>(i);
    }
  }

  // The path whose text is one name with text (of the given hash), or kNone.
  std::uint32_t Find(std::uint64_t hash, TextView text) const { return slots_[Probe(hash, text)]; }

 private:
  // The slot of text: the one holding its path, or the empty one where it would go.
  std::size_t Probe(std::uint64_t hash, TextView text) const {
    for (std::size_t at = PathSlotOf(hash, slots_.size());;
         at = at + 1 == slots_.size() ? 0 : at + 1) {
      const std::uint32_t slot = slots_[at];
      if (slot == Nesting::kNone || SameName(paths_[slot], text)) return at;
    }
  }

  BatchPaths paths_;
  std::vector<std::uint32_t> slots_;
};

}  // namespace

Nesting::Nesting(BatchPaths paths) {
  const TextSet texts(paths);
  // The folders above the path in hand, as the lengths of their texts and their hashes: a
  // folder is the path's text up to a "\" that has a name after it.
  std::vector<std::pair<std::size_t, std::uint64_t>> folders;
  // Paths of one folder follow one another in a drop, and share their folders: the last path's
  // folders' text and the holder found for them.
  TextView lastFolders;
  std::uint32_t lastHolder = kNone;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const TextView path = paths[i];
    const std::size_t end = path.size() >= 2 ? path.rfind(u'\\', path.size() - 2) : 0;
    const TextView above = end == TextView::npos ? TextView() : path.substr(0, end);
    std::uint32_t holder = lastHolder;
    if (above.empty() || above != lastFolders) {
      holder = kNone;
      folders.clear();
      FoldedHash hash;
      for (std::size_t at = 0; at < above.size() + 1 && at + 1 < path.size(); ++at) {
        if (path[at] == u'\\' && at > 0) folders.emplace_back(at, hash.value());
        hash.Add(path[at]);
      }
      // The nearest holder is the longest folder of the batch.
      for (auto folder = folders.rbegin(); folder != folders.rend() && holder == kNone; ++folder) {
        holder = texts.Find(folder->second, path.substr(0, folder->first));
      }
      lastFolders = above;
      lastHolder = holder;
    }
    if (holder == kNone) continue;
    if (holder_.empty()) {
      holder_.assign(paths.size(), kNone);
      holds_ = std::vector<bool>(paths.size());
    }
    holder_[i] = holder;
    holds_[holder] = true;
  }
}

}  // namespace stamp
