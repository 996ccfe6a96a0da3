// A batch reads what its own renames would change before the first of them, and takes each path
// where the batch's earlier renames have put it: its result does not depend on the order in
// which it did its own work.
#include "batch.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <map>
#include <utility>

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
