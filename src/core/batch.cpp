// Running a batch: each path in turn, where the batch's earlier renames have put it.
// A batch reads what its own renames would change before the first of them, and takes each path
// where the batch's earlier renames have put it: its result does not depend on the order in
// which it did its own work.
#include "core/batch.h"

#include <algorithm>
#include <unordered_map>

#include "core/batch_items.h"
#include "core/nesting.h"

namespace stamp {

bool Batch::MeetsFirst(TextView path, std::uint32_t problem) {
  if (std::find(shown_.begin(), shown_.end(), problem) == shown_.end()) {
    shown_.push_back(problem);
    failures.AddShown(path, problem);
    return true;
  }
  failures.Add(path, problem);
  return false;
}

namespace {

// Where each path of a nested batch stands as its folders are renamed. A renamed path keeps its
// new name only: the folders above it may be renamed after it.
class Whereabouts {
 public:
  Whereabouts(BatchPaths items, const Nesting& nesting) : items_(items), nesting_(nesting) {}

  // A folder that holds i, near or far, has been renamed already.
  bool Moved(std::size_t i) const {
    for (std::uint32_t h = nesting_.Holder(i); h != Nesting::kNone; h = nesting_.Holder(h)) {
      if (names_.contains(h)) return true;
    }
    return false;
  }
  // The text of i under the names the batch has given it and its folders.
  Text Where(std::size_t i) const {
    const std::uint32_t h = nesting_.Holder(i);
    Text path = Moved(i) ? Where(h) + Text(items_[i].substr(items_[h].size())) : Text(items_[i]);
    if (const auto it = names_.find(i); it != names_.end()) {
      path.resize(LastPos(path, u'\\'));
      path += it->second;
    }
    return path;
  }
  void Renamed(std::size_t i, TextView to) { names_[i] = Text(NameOf(to)); }

 private:
  BatchPaths items_;
  const Nesting& nesting_;
  std::unordered_map<std::size_t, Text> names_;  // the new names of the folders holding others
};

// The texts at which a later path of the batch could meet a path that the batch's renames
// create: each item's and each folder's above one (those CreatedPaths::Holds looks up), by their
// folded hashes, in a filter of 16 bits a path. A rename whose new path the filter has never
// seen is met by no later path, so that the table of created paths keeps only the few others
// (the filter's false answers, about 1 in 400, besides the renames it is there for).
class MetTexts {
 public:
  explicit MetTexts(BatchPaths items) : bits_(16 * std::max<std::size_t>(items.size(), 4)) {
    TextView last;
    for (const TextView item : items) {
      if (item.empty()) continue;
      // The folders this item shares with the one before were added with it: those that end
      // before the first unit they differ in, a "\" in both.
      std::size_t shared = 0;
      while (shared < item.size() && shared < last.size() && item[shared] == last[shared]) {
        ++shared;
      }
      FoldedHash hash;
      for (std::size_t at = 0; at < item.size(); ++at) {
        if (item[at] == u'\\' && at > 0 && at >= shared) Add(hash.value());
        hash.Add(item[at]);
      }
      Add(hash.value());
      last = item;
    }
  }

  bool MayHold(std::uint64_t hash) const {
    const std::uint64_t mixed = Mixed(hash);
    for (std::uint64_t i = 0, step = (mixed >> 32) | 1; i < kProbes; ++i) {
      if (!bits_[static_cast<std::size_t>((mixed + i * step) % bits_.size())]) return false;
    }
    return true;
  }

 private:
  static constexpr std::uint64_t kProbes = 4;
  // The folded hash's bits spread over the whole word, so that the probes are apart.
  static std::uint64_t Mixed(std::uint64_t hash) {
    hash ^= hash >> 30;
    hash *= 0xBF58476D1CE4E5B9u;
    hash ^= hash >> 27;
    hash *= 0x94D049BB133111EBu;
    return hash ^ (hash >> 31);
  }
  void Add(std::uint64_t hash) {
    const std::uint64_t mixed = Mixed(hash);
    for (std::uint64_t i = 0, step = (mixed >> 32) | 1; i < kProbes; ++i) {
      bits_[static_cast<std::size_t>((mixed + i * step) % bits_.size())] = true;
    }
  }

  std::vector<bool> bits_;
};

// The paths the batch's own renames have created, by their folded hashes: none of them, nor
// anything inside one, named an item when the batch began, as a rename never replaces one. Only
// those a later path could meet are kept (MetTexts, made after the first rename, so that it
// does not put it off). The table is made then too, for a 64th of the batch's paths, and filled to
// at most four fifths before it grows, so that a batch of any size costs it one allocation (and its
// filter another).
class CreatedPaths {
 public:
  explicit CreatedPaths(BatchPaths items) : items_(items) {}

  void Add(TextView path) {
    if (slots_.empty()) {
      std::size_t size = 64;
      while (size < items_.size() / 64) size *= 2;
      slots_.assign(size, 0);
      met_.emplace(items_);
    }
    const std::uint64_t hash = FoldedHashOf(path);
    if (!met_->MayHold(hash)) return;
    if (5 * (kept_ + 1) > 4 * slots_.size()) Grow();
    if (Place(slots_, Key(hash))) ++kept_;
  }

  // 0 when path is none of them and in none of them; else the reason it is not found: the
  // item's own (it was created) or its folder's (a folder above it was).
  std::uint32_t Holds(TextView path) const {
    if (kept_ == 0) return 0;
    FoldedHash hash;
    for (std::size_t at = 0; at < path.size(); ++at) {
      if (path[at] == u'\\' && at > 0 && Has(hash.value())) return kErrorPathNotFound;
      hash.Add(path[at]);
    }
    return Has(hash.value()) ? kErrorFileNotFound : 0;
  }

 private:
  static std::uint64_t Key(std::uint64_t hash) { return hash == 0 ? 1 : hash; }
  // True when key was not there yet.
  static bool Place(std::vector<std::uint64_t>& slots, std::uint64_t key) {
    const std::size_t mask = slots.size() - 1;
    std::size_t at = static_cast<std::size_t>(key) & mask;
    while (slots[at] != 0 && slots[at] != key) at = (at + 1) & mask;
    if (slots[at] == key) return false;
    slots[at] = key;
    return true;
  }
  void Grow() {
    std::vector<std::uint64_t> grown(2 * slots_.size(), 0);
    for (const std::uint64_t key : slots_) {
      if (key != 0) Place(grown, key);
    }
    slots_ = std::move(grown);
  }
  bool Has(std::uint64_t value) const {
    const std::uint64_t hash = Key(value);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask; slots_[at] != 0;
         at = (at + 1) & mask) {
      if (slots_[at] == hash) return true;
    }
    return false;
  }

  BatchPaths items_;
  std::optional<MetTexts> met_;
  std::vector<std::uint64_t> slots_;
  std::size_t kept_ = 0;
};

}  // namespace

void RunBatch(BatchPaths given, PathSource source, BatchFiles& files, BatchProgress* progress,
              Batch& batch, BatchRoute& route, RenameLog* log, std::span<const Text> ownFiles) {
  if (progress) progress->total = given.size();
  // Each item once, in its long form where the source asks for it, the program's own files
  // and the paths that name no item of their own left: decided from the texts, before anything.
  const BatchItems texts(given, source, files, ownFiles);
  const BatchPaths items = texts.items();
  const Nesting nesting(items);
  Whereabouts where(items, nesting);
  // The texts live as long as this call: the route lets go of them whichever way it ends.
  struct SnapshotScope {
    BatchRoute& route;
    ~SnapshotScope() { route.Snapshot({}); }
  } snapshot{route};
  files.IdentifyEach(log != nullptr);
  route.Snapshot(items);

  // The folders that hold others are prepared before anything is renamed.
  if (nesting.any()) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (nesting.HoldsOthers(i) && texts.Verdict(i) == 0) route.Prepare(i, Text(items[i]));
    }
  }

  if (log) log->Reserve(items);
  CreatedPaths created(items);
  // The path in hand, in one buffer that every path reuses.
  Text current;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (progress && progress->stop) {
      batch.failures.LeaveUnchanged(given.size() - i);
      return;
    }
    if (const std::uint32_t verdict = texts.Verdict(i); verdict != 0) {
      if (verdict != BatchItems::kMerged) batch.failures.Add(given[i], verdict);
    } else {
      const bool moved = nesting.any() && where.Moved(i);
      if (moved) {
        current = where.Where(i);
      } else {
        current.assign(items[i]);
      }
      // A pasted path is named as the user gave it, in its case, not as the long form spells it,
      // and so is a path given in another spelling than its one.
      const TextView shown = moved || source == PathSource::kPaste || texts.Respelled(i)
                                 ? given[i]
                                 : TextView(current);
      // A path the batch's own renames have made named nothing when the batch began.
      const std::uint32_t missing = moved ? 0 : created.Holds(current);
      const Text* renamed = nullptr;
      if (missing != 0) {
        batch.failures.Add(shown, missing);
      } else {
        renamed = route.Take({i, current, shown});
      }
      if (renamed) created.Add(*renamed);
      if (renamed && log) {
        // The item keeps its identity through its rename; where the route's read gave none, it
        // is read at the new name.
        ItemId id = route.TakenIdentity();
        if (!id.known()) id = files.IdentityOf(*renamed).value;
        const Text* from = route.TakenFrom();
        log->Add(from ? *from : current, *renamed, id);
        if (progress && log->size() == 1) progress->renamed = true;
      }
      if (renamed && nesting.HoldsOthers(i)) where.Renamed(i, *renamed);
    }
    if (progress) progress->done = i + 1;
  }
}

}  // namespace stamp
