// A batch's paths are compared as the nesting compares them, by their folded one spellings in one
// hash table: linear in the texts' length, with no call to the system for a path that needs no
// long form and whose text alone decides. An identity is read only where text cannot decide, so
// that a batch of plain files pays nothing for it.
#include "core/batch_items.h"

#include <algorithm>
#include <unordered_map>

namespace stamp {

namespace {

// Where the root of a full path ends, which names no item: at the "\" after "C:",
// "\\server\share" (or "\\?\UNC\server\share") or "\\?\C:"; npos for a path of no root.
std::size_t RootEnd(TextView path) {
  std::size_t at = 0;
  if (path.starts_with(u"\\\\?\\UNC\\")) {
    at = 8;
  } else if (path.starts_with(u"\\\\?\\")) {
    return path.find(u'\\', 4);
  } else if (path.starts_with(u"\\\\")) {
    at = 2;
  } else {
    return path.find(u'\\');
  }
  const std::size_t server = path.find(u'\\', at);
  return server == TextView::npos ? server : path.find(u'\\', server + 1);
}

bool SameKnown(const Read<ItemId>& a, const Read<ItemId>& b) {
  return a.error == 0 && b.error == 0 && a.value.known() && a.value == b.value;
}

}  // namespace

OwnFiles::OwnFiles(std::span<const Text> files, Identities& identities) : identities_(identities) {
  for (const Text& given : files) {
    const Text file = CanonicalPath(given);
    // The file, and each folder on its way below the root: the text up to each "\" after it.
    const std::size_t root = RootEnd(file);
    if (root == TextView::npos) continue;
    for (std::size_t at = root + 1; at <= file.size(); ++at) {
      if (at < file.size() && file[at] != u'\\') continue;
      const TextView text = TextView(file).substr(0, at);
      const std::uint64_t hash = FoldedHashOf(text);
      if (std::none_of(own_.begin(), own_.end(), [&](const Own& own) {
            return own.hash == hash && SameName(own.text, text);
          })) {
        own_.push_back({hash, Text(text), false, {}});
      }
    }
  }
}

bool OwnFiles::Holds(std::uint64_t hash, TextView path, Read<ItemId>& known, bool& read) {
  const TextView name = NameOf(path);
  for (Own& own : own_) {
    if (own.hash == hash && SameName(own.text, path)) return true;
  }
  for (Own& own : own_) {
    if (!SameName(NameOf(own.text), name)) continue;
    if (!own.read) {
      own.id = identities_.IdentityOf(own.text);
      own.read = true;
    }
    if (!read) {
      known = identities_.IdentityOf(path);
      read = true;
    }
    if (SameKnown(own.id, known)) return true;
  }
  return false;
}

namespace {

bool NamesNothing(TextView given) { return given.find_first_not_of(u' ') == TextView::npos; }

// The batch's texts by their folded hash, in open addressing: a slot holds the index of the first
// path of each item. Paths of one folded text are one item unless same says they are not.
class FirstOfEach {
 public:
  explicit FirstOfEach(std::size_t count) : slots_(PathSlotsFor(count), kEmpty) {}
  // The first path given before of text's item, or index itself when it is the first.
  template <typename Same>
  std::size_t Of(std::size_t index, std::uint64_t hash, BatchPaths items, Same same) {
    for (std::size_t at = PathSlotOf(hash, slots_.size());;
         at = at + 1 == slots_.size() ? 0 : at + 1) {
      const std::uint32_t slot = slots_[at];
      if (slot == kEmpty) {
        slots_[at] = static_cast<std::uint32_t>(index);
        return index;
      }
      if (SameName(items[slot], items[index]) &&
          (items[slot] == items[index] || same(slot, index))) {
        return slot;
      }
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  std::vector<std::uint32_t> slots_;
};

}  // namespace

BatchItems::BatchItems(BatchPaths given, PathSource source, BatchFiles& files,
                       std::span<const Text> ownFiles)
    : files_(files), given_(given), items_(given) {
  for (std::size_t i = 0; i < given.size(); ++i) {
    const TextView path = given[i];
    if (NamesNothing(path)) {
      Leave(i, kReasonNoPath);
      continue;
    }
    if (!IsCanonical(path)) {
      const Text canonical = CanonicalPath(path);
      if (canonical != ItemPath(path)) respelled_.push_back(i);
      Set(i, canonical);
    }
    // A relative path would be taken from the process's current folder, which is no folder the
    // user chose: only the command line's arguments are Windows' to resolve.
    if (source != PathSource::kCommandLine && !IsFullPath(items_[i])) {
      Leave(i, kReasonNotFullPath);
      continue;
    }
    if (source == PathSource::kDrop && !MayHoldShortName(items_[i])) continue;
    std::uint32_t error = 0;
    Text longPath = files.LongName(items_[i], error);
    if (error != 0) {
      Leave(i, error);
    } else if (longPath != items_[i]) {
      Set(i, longPath);
    }
  }
  // The texts stay whole until every path is compared: a repeat of an own file is merged into it.
  OwnFiles own(ownFiles, files);
  FirstOfEach first(given.size());
  std::vector<std::pair<std::size_t, std::uint32_t>> found;
  const auto same = [&](std::size_t a, std::size_t b) { return SameItem(a, b); };
  for (std::size_t i = 0, next = 0; i < given.size(); ++i) {
    if (next < left_.size() && left_[next].first == i) {
      ++next;  // left already, with its own reason
      continue;
    }
    const std::uint64_t hash = FoldedHashOf(items_[i]);
    if (first.Of(i, hash, items_, same) != i) {
      found.emplace_back(i, kMerged);
      continue;
    }
    const auto known = identities_.find(i);
    Read<ItemId> id = known != identities_.end() ? known->second : Read<ItemId>{};
    bool read = known != identities_.end();
    if (own.Holds(hash, items_[i], id, read)) {
      found.emplace_back(i, kReasonOwnFile);
    } else if (read) {
      identities_.emplace(i, id);
    }
  }
  MergeAcrossRoots(found);
  for (const auto& [i, verdict] : found) Leave(i, verdict);
  std::sort(left_.begin(), left_.end());
}

const Read<ItemId>& BatchItems::IdentityOf(std::size_t i) {
  const auto known = identities_.find(i);
  if (known != identities_.end()) return known->second;
  return identities_.emplace(i, files_.IdentityOf(items_[i])).first->second;
}

bool BatchItems::SameItem(std::size_t a, std::size_t b) {
  return SameKnown(IdentityOf(a), IdentityOf(b));
}

// Two roots (drive letters, shares) may be one volume, and then one item has a path through
// each: the paths of one last name, the only ones that can be one item, are compared by their
// identities. A batch under one root pays nothing for it.
void BatchItems::MergeAcrossRoots(std::vector<std::pair<std::size_t, std::uint32_t>>& found) {
  std::vector<bool> taken(items_.size(), true);
  for (const auto& left : left_) taken[left.first] = false;
  for (const auto& f : found) taken[f.first] = false;
  TextView firstRoot;
  bool roots = false;
  for (std::size_t i = 0; i < items_.size() && !roots; ++i) {
    if (!taken[i]) continue;
    const std::size_t end = RootEnd(items_[i]);
    const TextView root = items_[i].substr(0, end == TextView::npos ? items_[i].size() : end);
    if (firstRoot.empty()) {
      firstRoot = root;
    } else if (!SameName(root, firstRoot)) {
      roots = true;
    }
  }
  if (!roots) return;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> byName;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (taken[i]) byName[FoldedHashOf(NameOf(items_[i]))].push_back(i);
  }
  for (const auto& [hash, paths] : byName) {
    for (std::size_t n = 1; n < paths.size(); ++n) {
      for (std::size_t m = 0; m < n; ++m) {
        if (!taken[paths[m]] || !SameName(NameOf(items_[paths[m]]), NameOf(items_[paths[n]]))) {
          continue;
        }
        if (SameItem(paths[m], paths[n])) {
          found.emplace_back(paths[n], kMerged);
          taken[paths[n]] = false;
          break;
        }
      }
    }
  }
}

std::uint32_t BatchItems::Verdict(std::size_t i) const {
  const auto it =
      std::lower_bound(left_.begin(), left_.end(), i,
                       [](const auto& left, std::size_t at) { return left.first < at; });
  return it != left_.end() && it->first == i ? it->second : 0;
}

bool BatchItems::Respelled(std::size_t i) const {
  return !respelled_.empty() && std::binary_search(respelled_.begin(), respelled_.end(), i);
}

void BatchItems::Set(std::size_t i, TextView text) {
  if (copy_.empty()) {
    copy_.reserve(given_.size());
    for (const TextView path : given_) copy_.push_back(path);
    items_ = copy_;
  }
  copy_[i] = owned_.emplace_back(text);
}

// A path left is taken by none of the batch's steps: its text is empty to the nesting and to
// what the platform reads ahead.
void BatchItems::Leave(std::size_t i, std::uint32_t verdict) {
  left_.emplace_back(i, verdict);
  if (!items_[i].empty()) Set(i, TextView());
}

}  // namespace stamp
