// A batch's paths are compared as the nesting compares them, by their folded texts in one hash
// table: linear in the texts' length, with no call to the system for a path that needs no long
// form.
#include "core/batch_items.h"

#include <algorithm>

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

}  // namespace

OwnFiles::OwnFiles(std::span<const Text> files) {
  for (const Text& file : files) {
    // The file, and each folder on its way below the root: the text up to each "\" after it.
    const std::size_t root = RootEnd(file);
    if (root == TextView::npos) continue;
    for (std::size_t at = root + 1; at <= file.size(); ++at) {
      if (at < file.size() && file[at] != u'\\') continue;
      const TextView text = TextView(file).substr(0, at);
      const std::uint64_t hash = FoldedHashOf(text);
      if (!Holds(hash, text)) texts_.emplace_back(hash, Text(text));
    }
  }
}

bool OwnFiles::Holds(std::uint64_t hash, TextView path) const {
  return std::any_of(texts_.begin(), texts_.end(), [&](const auto& own) {
    return own.first == hash && SameName(own.second, path);
  });
}

namespace {

bool NamesNothing(TextView given) { return given.find_first_not_of(u' ') == TextView::npos; }

// The batch's texts by their folded hash, in open addressing: a slot holds the index of the first
// path of each item.
class FirstOfEach {
 public:
  explicit FirstOfEach(std::size_t count) {
    std::size_t size = 2;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, kEmpty);
  }
  // The first path given before of text's item, or index itself when it is the first.
  std::size_t Of(std::size_t index, std::uint64_t hash, std::span<const TextView> items) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
      const std::uint32_t slot = slots_[at];
      if (slot == kEmpty) {
        slots_[at] = static_cast<std::uint32_t>(index);
        return index;
      }
      if (SameName(items[slot], items[index])) return slot;
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  std::vector<std::uint32_t> slots_;
};

}  // namespace

BatchItems::BatchItems(std::span<const TextView> given, PathSource source, LongNames& longNames,
                       std::span<const Text> ownFiles)
    : given_(given), items_(given) {
  for (std::size_t i = 0; i < given.size(); ++i) {
    const TextView path = given[i];
    if (NamesNothing(path)) {
      Leave(i, kReasonNoPath);
      continue;
    }
    if (path.find(u'/') != TextView::npos || path.back() == u'\\') Set(i, ItemPath(path));
    // A relative path would be taken from the process's current folder, which is no folder the
    // user chose: only the command line's arguments are Windows' to resolve.
    if (source != PathSource::kCommandLine && !IsFullPath(items_[i])) {
      Leave(i, kReasonNotFullPath);
      continue;
    }
    if (source == PathSource::kDrop && !MayHoldShortName(items_[i])) continue;
    std::uint32_t error = 0;
    Text longPath = longNames.LongName(items_[i], error);
    if (error != 0) {
      Leave(i, error);
    } else if (longPath != items_[i]) {
      Set(i, longPath);
    }
  }
  // The texts stay whole until every path is compared: a repeat of an own file is merged into it.
  const OwnFiles own(ownFiles);
  FirstOfEach first(given.size());
  std::vector<std::pair<std::size_t, std::uint32_t>> found;
  for (std::size_t i = 0, next = 0; i < given.size(); ++i) {
    if (next < left_.size() && left_[next].first == i) {
      ++next;  // left already, with its own reason
      continue;
    }
    const std::uint64_t hash = FoldedHashOf(items_[i]);
    if (first.Of(i, hash, items_) != i) {
      found.emplace_back(i, kMerged);
    } else if (own.Holds(hash, items_[i])) {
      found.emplace_back(i, kReasonOwnFile);
    }
  }
  for (const auto& [i, verdict] : found) Leave(i, verdict);
  std::sort(left_.begin(), left_.end());
}

std::uint32_t BatchItems::Verdict(std::size_t i) const {
  const auto it =
      std::lower_bound(left_.begin(), left_.end(), i,
                       [](const auto& left, std::size_t at) { return left.first < at; });
  return it != left_.end() && it->first == i ? it->second : 0;
}

void BatchItems::Set(std::size_t i, TextView text) {
  if (copy_.empty()) {
    copy_.assign(given_.begin(), given_.end());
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
