// A batch reads what its own renames would change before the first of them, and takes each path
// where the batch's earlier renames have put it: its result does not depend on the order in
// which it did its own work.
#include "batch.h"

#include <algorithm>
#include <map>
#include <utility>

#include "batch_items.h"
#include "device_name.h"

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

// The batch's texts by their folded hash, in open addressing: a slot holds a path's index, and
// of paths that are one name to the file system, the last in the batch's order.
class TextSet {
 public:
  explicit TextSet(std::span<const TextView> paths) : paths_(paths), hashes_(paths.size()) {
    std::size_t size = 2;
    while (size < 2 * paths.size()) size *= 2;
    slots_.assign(size, Nesting::kNone);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      hashes_[i] = FoldedHashOf(paths[i]);
      slots_[Probe(hashes_[i], paths[i])] = static_cast<std::uint32_t>(i);
    }
  }

  // The path whose text is one name with text (of the given hash), or kNone.
  std::uint32_t Find(std::uint64_t hash, TextView text) const { return slots_[Probe(hash, text)]; }

 private:
  // The slot of text: the one holding its path, or the empty one where it would go.
  std::size_t Probe(std::uint64_t hash, TextView text) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
      const std::uint32_t slot = slots_[at];
      if (slot == Nesting::kNone) return at;
      if (hashes_[slot] == hash && SameName(paths_[slot], text)) return at;
    }
  }

  std::span<const TextView> paths_;
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> slots_;
};

}  // namespace

Nesting::Nesting(std::span<const TextView> paths) {
  const TextSet texts(paths);
  // The folders above the path in hand, as the lengths of their texts and their hashes: a
  // folder is the path's text up to a "\" that has a name after it.
  std::vector<std::pair<std::size_t, std::uint64_t>> folders;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const TextView path = paths[i];
    folders.clear();
    FoldedHash hash;
    for (std::size_t at = 0; at + 1 < path.size(); ++at) {
      if (path[at] == u'\\' && at > 0) folders.emplace_back(at, hash.value());
      hash.Add(path[at]);
    }
    // The nearest holder is the longest folder of the batch.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
      const std::uint32_t h = texts.Find(folder->second, path.substr(0, folder->first));
      if (h == kNone) continue;
      if (holder_.empty()) {
        holder_.assign(paths.size(), kNone);
        holds_.assign(paths.size(), false);
      }
      holder_[i] = h;
      holds_[h] = true;
      break;
    }
  }
}

namespace {

// Where each path of a nested batch stands as its folders are renamed. A renamed path keeps its
// new name only: the folders above it may be renamed after it.
class Whereabouts {
 public:
  Whereabouts(std::span<const TextView> items, const Nesting& nesting)
      : items_(items), nesting_(nesting) {}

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
  std::span<const TextView> items_;
  const Nesting& nesting_;
  std::map<std::size_t, Text> names_;  // the new names of the folders holding others
};

}  // namespace

void RunBatch(std::span<const TextView> given, PathSource source, LongNames& longNames,
              BatchProgress* progress, Batch& batch, BatchRoute& route, RenameLog* log,
              std::span<const Text> ownFiles) {
  if (progress) progress->total = given.size();
  // Each item once, in its long form where the source asks for it, the program's own files
  // and the paths that name no item of their own left: decided from the texts, before anything.
  const BatchItems texts(given, source, longNames, ownFiles);
  const std::span<const TextView> items = texts.items();
  const Nesting nesting(items);
  Whereabouts where(items, nesting);
  // The texts live as long as this call: the route lets go of them whichever way it ends.
  struct SnapshotScope {
    BatchRoute& route;
    ~SnapshotScope() { route.Snapshot({}); }
  } snapshot{route};
  route.Snapshot(items);

  // The folders that hold others are prepared before anything is renamed.
  if (nesting.any()) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (nesting.HoldsOthers(i) && texts.Verdict(i) == 0) route.Prepare(i, Text(items[i]));
    }
  }

  for (std::size_t i = 0; i < given.size(); ++i) {
    if (progress && progress->stop) {
      batch.failures.LeaveUnchanged(given.size() - i);
      return;
    }
    if (const std::uint32_t verdict = texts.Verdict(i); verdict != 0) {
      if (verdict != BatchItems::kMerged) batch.failures.Add(given[i], verdict);
    } else {
      const bool moved = nesting.any() && where.Moved(i);
      const Text path = moved ? where.Where(i) : Text(items[i]);
      // A pasted path is named as the user gave it, in its case, not as the long form spells it.
      const TextView shown = moved || source == PathSource::kPaste ? given[i] : TextView(path);
      std::optional<Text> renamed = route.Take({i, path, shown});
      if (renamed && log) log->Add(path, *renamed);
      if (renamed && nesting.HoldsOthers(i)) where.Renamed(i, *renamed);
    }
    if (progress) progress->done = i + 1;
  }
}

void TakeBack(const RenameLog& log, Renamer& renamer, BatchProgress* progress, Batch& batch,
              RenameLog& done) {
  if (progress) progress->total = log.size();
  std::size_t taken = 0;
  log.TakeBackInTurn([&](TextView from, TextView to) {
    if (progress && progress->stop) return batch.failures.LeaveUnchanged(1);
    if (const std::uint32_t error = renamer.Rename(from, to); error != 0) {
      batch.failures.Add(from, error);
    } else {
      done.Add(from, to);
    }
    if (progress) progress->done = ++taken;
  });
}

std::uint32_t RenameInFolder(Renamer& renamer, TextView from, TextView to) {
  const Text target = TrimmedName(to);
  if (!StaysInFolder(from, target)) return kErrorInvalidName;
  if (SameName(NameOf(from), NameOf(target))) return kErrorAlreadyExists;
  if (IsDeviceName(NameOf(target))) return kReasonDeviceName;
  return renamer.Rename(from, target);
}

}  // namespace stamp
