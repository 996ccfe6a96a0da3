// A batch reads what its own renames would change before the first of them, and takes each path
// where the batch's earlier renames have put it: its result does not depend on the order in
// which it did its own work.
#include "batch.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <map>
#include <unordered_map>
#include <utility>

#include "device_name.h"

namespace stamp {

bool Batch::MeetsFirst(TextView path, std::uint32_t problem) {
  if (std::find(shown_.begin(), shown_.end(), problem) == shown_.end()) {
    shown_.push_back(problem);
    return true;
  }
  failures.Add(path, problem);
  return false;
}

namespace {

// "\" sorts before every other character, so that a folder's contents ("a\x") follow the folder
// ("a") at once, before any sibling that extends its name ("a b", "a.txt").
char16_t SortKey(char16_t c) { return c == u'\\' ? char16_t{0} : FoldedCase(c); }

bool SortsBefore(TextView a, TextView b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t x = SortKey(a[i]), y = SortKey(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// folder names a folder that holds path: path is folder, "\", and more.
bool Holds(TextView folder, TextView path) {
  if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != u'\\') {
    return false;
  }
  return SameName(folder, path.substr(0, folder.size()));
}

}  // namespace

Nesting::Nesting(std::span<const TextView> paths) {
  std::vector<std::uint32_t> order(paths.size());
  std::iota(order.begin(), order.end(), 0u);
  // Ties keep the batch's order.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (SortsBefore(paths[a], paths[b])) return true;
    return !SortsBefore(paths[b], paths[a]) && a < b;
  });
  // The folders that hold the path in hand, nearest last: in this order they stand before it.
  std::vector<std::uint32_t> folders;
  for (const std::uint32_t i : order) {
    while (!folders.empty() && !Holds(paths[folders.back()], paths[i])) folders.pop_back();
    if (!folders.empty()) {
      if (holder_.empty()) {
        holder_.assign(paths.size(), kNone);
        holds_.assign(paths.size(), false);
      }
      holder_[i] = folders.back();
      holds_[folders.back()] = true;
    }
    folders.push_back(i);
  }
}

namespace {

bool NamesNothing(TextView given) { return given.find_first_not_of(u' ') == TextView::npos; }

// The path a batch works on for a text: its long form where the source asks for it. nullopt and
// the system's reason when the long form cannot be had for a path that may hold a short name.
std::optional<Text> Resolve(PathSource source, LongNames& longNames, Text path,
                            std::uint32_t& error) {
  error = 0;
  if (source == PathSource::kDrop && !MayHoldShortName(path)) return path;
  Text longPath = longNames.LongName(path, error);
  if (error != 0) return std::nullopt;
  return longPath;
}

// The texts of a batch's paths as the file system reads them (ItemPath). Most dropped paths
// need no change and stay views into the drop's block; only the others are copied.
class ItemTexts {
 public:
  explicit ItemTexts(std::span<const TextView> given) : items_(given) {
    for (std::size_t i = 0; i < given.size(); ++i) {
      const TextView path = given[i];
      if (path.find(u'/') == TextView::npos && (path.empty() || path.back() != u'\\')) continue;
      if (copy_.empty()) copy_.assign(given.begin(), given.end());
      copy_[i] = owned_.emplace_back(ItemPath(path));
    }
    if (!copy_.empty()) items_ = copy_;
  }
  std::span<const TextView> items() const { return items_; }

 private:
  std::span<const TextView> items_;
  std::vector<TextView> copy_;
  std::deque<Text> owned_;  // a deque, so that the views into it stay valid as it grows
};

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
              BatchProgress* progress, Batch& batch, BatchRoute& route, RenameLog* log) {
  if (progress) progress->total = given.size();
  const ItemTexts texts(given);
  const std::span<const TextView> items = texts.items();
  const Nesting nesting(items);
  Whereabouts where(items, nesting);
  // The texts live as long as this call: the route lets go of them whichever way it ends.
  struct SnapshotScope {
    BatchRoute& route;
    ~SnapshotScope() { route.Snapshot({}); }
  } snapshot{route};
  route.Snapshot(items);

  // The folders that hold others are taken to their long form and prepared before anything is
  // renamed; a failure is reported at the folder's own turn, in the batch's order.
  struct Prepared {
    std::optional<Text> path;
    std::uint32_t error = 0;
  };
  std::map<std::size_t, Prepared> prepared;
  if (nesting.any()) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!nesting.HoldsOthers(i) || NamesNothing(given[i])) continue;
      Prepared& folder = prepared[i];
      folder.path = Resolve(source, longNames, Text(items[i]), folder.error);
      if (folder.path) route.Prepare(i, *folder.path);
    }
  }

  for (std::size_t i = 0; i < given.size(); ++i) {
    if (progress && progress->stop) {
      batch.failures.LeaveUnchanged(given.size() - i);
      return;
    }
    if (NamesNothing(given[i])) {
      batch.failures.Add(given[i], kReasonNoPath);
    } else {
      const bool moved = nesting.any() && where.Moved(i);
      std::optional<Text> path;
      std::uint32_t error = 0;
      if (const auto it = prepared.find(i); it != prepared.end() && !moved) {
        path = std::move(it->second.path);
        error = it->second.error;
      } else {
        path = Resolve(source, longNames, moved ? where.Where(i) : Text(items[i]), error);
      }
      if (!path) {
        batch.failures.Add(given[i], error);
      } else {
        std::optional<Text> renamed = route.Take({i, *path, moved ? given[i] : TextView(*path)});
        if (renamed && log) log->Add(*path, *renamed);
        if (renamed && nesting.HoldsOthers(i)) where.Renamed(i, *renamed);
      }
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

void TakeBack(TakeBackRecord& record, Reversal how, Renamer& renamer, BatchProgress* progress,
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
    const std::uint32_t error = renamer.Rename(places.Named(i, back), places.Named(i, !back));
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

std::uint32_t RenameInFolder(Renamer& renamer, TextView from, TextView to) {
  const Text target = TrimmedName(to);
  if (!StaysInFolder(from, target)) return kErrorInvalidName;
  if (SameName(NameOf(from), NameOf(target))) return kErrorAlreadyExists;
  if (IsDeviceName(NameOf(target))) return kReasonDeviceName;
  return renamer.Rename(from, target);
}

}  // namespace stamp
