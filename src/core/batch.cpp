// A batch reads what its own renames would change before the first of them, and takes each path
// where the batch's earlier renames have put it: its result does not depend on the order in
// which it did its own work.
#include "core/batch.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "core/batch_items.h"
#include "core/device_name.h"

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
      holds_.assign(paths.size(), false);
    }
    holder_[i] = holder;
    holds_[holder] = true;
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

// The paths the batch's own renames have created, by their folded hashes: none of them, nor
// anything inside one, named an item when the batch began, as a rename never replaces one. The
// table is made at the first rename, for as many as the batch's paths, so that its paths cost no
// allocation.
class CreatedPaths {
 public:
  explicit CreatedPaths(std::size_t count) : count_(count) {}

  void Add(TextView path) {
    if (slots_.empty()) {
      std::size_t size = 2;
      while (size < 2 * count_) size *= 2;
      slots_.assign(size, 0);
    }
    const std::uint64_t hash = Key(FoldedHashOf(path));
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    while (slots_[at] != 0 && slots_[at] != hash) at = (at + 1) & mask;
    slots_[at] = hash;
  }

  // 0 when path is none of them and in none of them; else the reason it is not found: the
  // item's own (it was created) or its folder's (a folder above it was).
  std::uint32_t Holds(TextView path) const {
    if (slots_.empty()) return 0;
    FoldedHash hash;
    for (std::size_t at = 0; at < path.size(); ++at) {
      if (path[at] == u'\\' && at > 0 && Has(hash.value())) return kErrorPathNotFound;
      hash.Add(path[at]);
    }
    return Has(hash.value()) ? kErrorFileNotFound : 0;
  }

 private:
  static std::uint64_t Key(std::uint64_t hash) { return hash == 0 ? 1 : hash; }
  bool Has(std::uint64_t value) const {
    const std::uint64_t hash = Key(value);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask; slots_[at] != 0;
         at = (at + 1) & mask) {
      if (slots_[at] == hash) return true;
    }
    return false;
  }

  std::size_t count_;
  std::vector<std::uint64_t> slots_;
};

}  // namespace

void RunBatch(std::span<const TextView> given, PathSource source, BatchFiles& files,
              BatchProgress* progress, Batch& batch, BatchRoute& route, RenameLog* log,
              std::span<const Text> ownFiles) {
  if (progress) progress->total = given.size();
  // Each item once, in its long form where the source asks for it, the program's own files
  // and the paths that name no item of their own left: decided from the texts, before anything.
  const BatchItems texts(given, source, files, ownFiles);
  const std::span<const TextView> items = texts.items();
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
  CreatedPaths created(items.size());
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
      }
      if (renamed && nesting.HoldsOthers(i)) where.Renamed(i, *renamed);
    }
    if (progress) progress->done = i + 1;
  }
}

namespace {

Text Folded(TextView text) {
  Text folded(text);
  for (char16_t& c : folded) c = FoldedCase(c);
  return folded;
}

// Where each item of a record stands as the record's states say: the folders of the record that
// hold it under their present names, then its own present name. Each rename's path is first
// taken back to the names before the batch (a rename's path holds the names the batch had given
// its folders by then), in which frame the folders that hold an item are found by its text.
class RecordPlaces {
 public:
  explicit RecordPlaces(const TakeBackRecord& record)
      : record_(record),
        renames_(record.log().InOrder()),
        original_(renames_.size()),
        holder_(renames_.size(), kNone),
        cut_(renames_.size(), 0) {
    // A folder's path before the batch and the name the batch gave it, to its old name.
    std::unordered_map<Text, Text> oldNames;
    for (std::size_t i = 0; i < renames_.size(); ++i) {
      const Text& from = renames_[i].first;
      const std::size_t nameAt = LastPos(from, u'\\');
      Text folder;
      for (std::size_t at = 0; at < nameAt;) {
        const std::size_t end = from.find(u'\\', at);
        const TextView name = TextView(from).substr(at, end - at);
        const Text parent = folder;
        folder += name;
        if (!oldNames.empty()) {
          if (const auto it = oldNames.find(Folded(folder)); it != oldNames.end()) {
            folder = parent + it->second;
          }
        }
        folder += u'\\';
        at = end + 1;
      }
      original_[i] = folder + Text(NameOf(from));
      oldNames[Folded(folder + Text(NameOf(renames_[i].second)))] = Text(NameOf(from));
    }
    std::unordered_map<Text, std::uint32_t> byOriginal;
    for (std::uint32_t i = 0; i < renames_.size(); ++i) byOriginal[Folded(original_[i])] = i;
    for (std::uint32_t i = 0; i < renames_.size(); ++i) {
      const Text folded = Folded(original_[i]);
      for (std::size_t end = folded.rfind(u'\\'); end != Text::npos && end > 0;
           end = folded.rfind(u'\\', end - 1)) {
        if (const auto it = byOriginal.find(folded.substr(0, end)); it != byOriginal.end()) {
          holder_[i] = it->second;
          cut_[i] = end;
          break;
        }
      }
    }
  }

  std::size_t size() const { return renames_.size(); }
  // The item of rename i where it stands now.
  Text Present(std::size_t i) const { return Named(i, AtNewName(record_.state(i))); }
  // The item of rename i with the name the batch gave it (atNew) or its old name.
  Text Named(std::size_t i, bool atNew) const {
    const auto& [from, to] = renames_[i];
    return Folder(i) + Text(NameOf(atNew ? to : from));
  }

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  Text Folder(std::size_t i) const {
    const Text& path = original_[i];
    const std::size_t nameAt = LastPos(path, u'\\');
    if (holder_[i] == kNone) return path.substr(0, nameAt);
    return Present(holder_[i]) + path.substr(cut_[i], nameAt - cut_[i]);
  }

  const TakeBackRecord& record_;
  std::vector<std::pair<Text, Text>> renames_;
  std::vector<Text> original_;         // each item's path before the batch
  std::vector<std::uint32_t> holder_;  // the nearest item of the record that holds it
  std::vector<std::size_t> cut_;       // where the holder's path ends in the item's
};

bool Turns(Reversal how, RenameState state) {
  return AtNewName(state) == (how == Reversal::kTakeBack);
}

}  // namespace

void TakeBack(TakeBackRecord& record, Reversal how, ReversalFiles& files, BatchProgress* progress,
              Batch& batch) {
  const RecordPlaces places(record);
  const bool back = how == Reversal::kTakeBack;
  std::vector<std::size_t> turns;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (Turns(how, record.state(i))) turns.push_back(i);
  }
  // A take-back goes the last rename first, so that a folder's content goes back before the
  // folder; a put-back goes in the batch's order, as the batch went.
  if (back) std::reverse(turns.begin(), turns.end());
  if (progress) progress->total = turns.size();
  std::vector<std::pair<std::size_t, std::uint32_t>> failed;
  for (std::size_t n = 0; n < turns.size(); ++n) {
    if (progress && progress->stop) {
      batch.failures.LeaveUnchanged(turns.size() - n);
      break;
    }
    const std::size_t i = turns[n];
    const Text at = places.Named(i, back);
    // The item at the name must be the one the batch renamed: one put there since is another's.
    const Read<ItemId> now = files.IdentityOf(at);
    std::uint32_t error = now.error;
    if (error == 0 && !(now.value == record.id(i))) {
      error = back ? kReasonReplacedBeforeTakeBack : kReasonReplacedBeforePutBack;
    }
    if (error == 0) error = files.Rename(at, places.Named(i, !back));
    if (error == 0) {
      record.Set(i, back ? RenameState::kTakenBack : RenameState::kDone);
    } else {
      record.Set(i, back ? RenameState::kNotTakenBack : RenameState::kNotPutBack);
      failed.emplace_back(i, error);
    }
    if (progress) progress->done = n + 1;
  }
  std::sort(failed.begin(), failed.end());
  for (const auto& [i, error] : failed) batch.failures.Add(places.Present(i), error);
}

FailureList RefusedReversal(const TakeBackRecord& record, Reversal how, std::uint32_t error) {
  const RecordPlaces places(record);
  FailureList refused;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (Turns(how, record.state(i))) refused.Add(places.Present(i), error);
  }
  return refused;
}

std::uint32_t RenameInFolder(Renamer& renamer, TextView from, TextView to, const ItemFacts* facts) {
  const TextView target = TrimmedView(to);
  if (!StaysInFolder(from, target)) return kErrorInvalidName;
  if (SameName(NameOf(from), NameOf(target))) return kErrorAlreadyExists;
  if (IsDeviceName(NameOf(target))) return kReasonDeviceName;
  return facts ? renamer.RenameKnown(from, target, *facts) : renamer.Rename(from, target);
}

}  // namespace stamp
