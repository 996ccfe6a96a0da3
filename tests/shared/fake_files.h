// A file system in memory for the core's tests: case-blind as the system's, renaming a folder
// moves what it holds, and a rename in a folder gives the folder a new last-write time.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "shared/errors.h"
#include "shared/path.h"
#include "stamping/stamp.h"

namespace stamp {

// The time a rename gives the folder it happens in: a fixed one, far from every item's own.
constexpr DateTime kBatchTime{1999, 12, 31, 23, 59, 59};

inline std::uint64_t Packed(const DateTime& t) {
  return ((((t.year * 100ull + t.month) * 100 + t.day) * 100 + t.hour) * 100 + t.minute) * 100 +
         t.second;
}

// A file system in memory, as the platform's: case-blind, renaming a folder moves what it holds,
// and a rename in a folder gives the folder a new last-write time (the batch's own time).
class FakeFiles {
 public:
  struct Entry {
    Text path;  // as created or renamed
    bool folder;
    DateTime time;
  };
  void Add(const Text& path, bool folder, DateTime time) {
    entries_[Key(path)] = {path, folder, time};
  }
  const Entry* Find(TextView path) const {
    const auto it = entries_.find(Key(path));
    return it == entries_.end() ? nullptr : &it->second;
  }
  std::uint32_t Rename(TextView from, TextView to) {
    if (!Find(from)) return 3;  // the path is not found
    if (Find(to)) return kErrorAlreadyExists;
    std::map<Text, Entry> moved;
    const Text prefix = Key(from) + u"\\";
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->first == Key(from) || it->first.starts_with(prefix)) {
        Entry entry = it->second;
        entry.path = Text(to) + entry.path.substr(from.size());
        moved[Key(entry.path)] = entry;
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    entries_.merge(moved);
    const TextView folder = to.substr(0, LastPos(to, u'\\') - 1);
    if (auto it = entries_.find(Key(folder)); it != entries_.end()) it->second.time = kBatchTime;
    return 0;
  }
  std::vector<Text> Paths() const {
    std::vector<Text> paths;
    for (const auto& [key, entry] : entries_) paths.push_back(entry.path);
    std::sort(paths.begin(), paths.end());
    return paths;
  }

 private:
  static Text Key(TextView path) {
    Text key(path);
    for (char16_t& c : key) c = FoldedCase(c);
    return key;
  }
  std::map<Text, Entry> entries_;
};

}  // namespace stamp
