// A file system in memory for the core's tests: case-blind as the system's, renaming a folder
// moves what it holds, and a rename in a folder gives the folder a new last-write time.
#pragma once

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "routes/removal_route.h"
#include "core/errors.h"
#include "core/path.h"
#include "routes/stamp_route.h"
#include "stamps/stamp.h"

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
    std::uint64_t file = 0;  // its file ID, given when it is added
  };
  void Add(const Text& path, bool folder, DateTime time) {
    entries_[Key(path)] = {path, folder, time, ++lastId_};
  }
  void Remove(TextView path) { entries_.erase(Key(Resolved(path))); }
  const Entry* Find(TextView given) const {
    const Text path = Resolved(given);
    if (const auto it = entries_.find(Key(path)); it != entries_.end()) return &it->second;
    // A folder that tells case apart finds the name as written first, then any of its case.
    if (caseSensitive) {
      for (const auto& [key, entry] : entries_) {
        if (Folded(key) == Folded(path)) return &entry;
      }
    }
    return nullptr;
  }
  // The item's identity, as the system reads it through any of its paths.
  Read<ItemId> IdentityOf(TextView path) const {
    const Entry* entry = Find(path);
    if (!entry) return {2, {}};
    return {0, {kVolume, entry->file}};
  }
  // The item's own name where path gives it in another case, as a listing tells it.
  TextView OwnName(TextView path) const {
    const Entry* entry = Find(path);
    if (!entry || NameOf(entry->path) == NameOf(path)) return {};
    return NameOf(entry->path);
  }
  // alias, a path of another drive letter, names what target names (Wine's "Z:" for "C:").
  void AddAlias(const Text& alias, const Text& target) { aliases_.emplace_back(alias, target); }
  // Names that differ only in case are other items, as in such a folder on Windows or any
  // folder under Wine; set before any item is added.
  bool caseSensitive = false;
  static constexpr std::uint32_t kVolume = 0x43000000;

  std::uint32_t Rename(TextView givenFrom, TextView givenTo) {
    const Text resolvedFrom = Resolved(givenFrom), resolvedTo = Resolved(givenTo);
    const TextView from = resolvedFrom, to = resolvedTo;
    if (!Find(from)) return 3;  // the path is not found
    if (Find(to) && Find(to) != Find(from)) return kErrorAlreadyExists;
    std::map<Text, Entry> moved;
    const Text fromKey = Key(Find(from)->path);
    const Text prefix = fromKey + u"\\";
    // The folders on the way keep the names they bear, whatever the case the rename was given in.
    const TextView folder = to.substr(0, LastPos(to, u'\\') - 1);
    const Entry* holder = Find(folder);
    const Text renamed = (holder ? holder->path : Text(folder)) + Text(to.substr(folder.size()));
    const std::size_t oldSize = Find(from)->path.size();
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->first == fromKey || it->first.starts_with(prefix)) {
        Entry entry = it->second;
        entry.path = renamed + entry.path.substr(oldSize);
        moved[Key(entry.path)] = entry;
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    entries_.merge(moved);
    if (auto it = entries_.find(Key(folder)); it != entries_.end()) it->second.time = kBatchTime;
    return 0;
  }
  // A short (8.3) name of an item: shortPath stands for longPath where a path starts with it.
  void AddShortName(const Text& shortPath, const Text& longPath) {
    shortNames_.emplace_back(shortPath, longPath);
  }
  // The long form as the system gives it: short names expanded, and the names of an item found
  // spelled as the item bears them; a path of no item stays as it is.
  Text LongForm(TextView path) const {
    Text form(path);
    for (const auto& [shortPath, longPath] : shortNames_) {
      const Text key = Key(form);
      if (key == Key(shortPath) || key.starts_with(Key(shortPath) + u"\\")) {
        form = longPath + form.substr(shortPath.size());
      }
    }
    const Entry* entry = Find(form);
    // Through another drive letter the path keeps its own: only its last name is the item's.
    if (entry && Resolved(form) != form)
      return form.substr(0, LastPos(form, u'\\')) + Text(NameOf(entry->path));
    return entry ? entry->path : form;
  }
  std::vector<Text> Paths() const {
    std::vector<Text> paths;
    for (const auto& [key, entry] : entries_) paths.push_back(entry.path);
    std::sort(paths.begin(), paths.end());
    return paths;
  }

 private:
  // Folded by the C library's own case mapping (glibc's, in its UTF-8 locale), never by the
  // folding of the code under test: a letter that code fails to fold is then a file it cannot
  // find, or a folder it does not see holding its content.
  Text Resolved(TextView path) const {
    for (const auto& [alias, target] : aliases_) {
      if (Folded(path).starts_with(Folded(alias))) return target + Text(path.substr(alias.size()));
    }
    return Text(path);
  }
  Text Key(TextView path) const { return caseSensitive ? Text(path) : Folded(path); }
  static Text Folded(TextView path) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (!utf8) std::abort();
    Text key(path);
    for (char16_t& c : key) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;  // half of a pair: compared as it is
      const auto upper = towupper_l(static_cast<wint_t>(c), utf8);
      if (upper <= 0xFFFF) c = static_cast<char16_t>(upper);
    }
    return key;
  }
  std::map<Text, Entry> entries_;
  std::vector<std::pair<Text, Text>> shortNames_;
  std::vector<std::pair<Text, Text>> aliases_;
  std::uint64_t lastId_ = 0;
};

// A take-back's files over the fake.
class FilesReversal : public ReversalFiles {
 public:
  explicit FilesReversal(FakeFiles& fake) : files(fake) {}
  std::uint32_t Rename(TextView from, TextView to) override { return files.Rename(from, to); }
  Read<ItemId> IdentityOf(TextView path) override { return files.IdentityOf(path); }
  FakeFiles& files;
};

// What both kinds' platforms over the fake do alike: long forms, identities and own-case names
// from the fake, renames in it, the program's own files as the test sets them, and the failures
// the batch reported.
template <typename Platform>
class FilesPlatform : public Platform {
 public:
  explicit FilesPlatform(FakeFiles& files) : files_(files) {}
  Text LongName(TextView path, std::uint32_t&) override { return files_.LongForm(path); }
  std::span<const Text> OwnFiles() override { return own; }
  std::uint32_t Rename(TextView from, TextView to) override { return files_.Rename(from, to); }
  Read<ItemId> IdentityOf(TextView path) override { return files_.IdentityOf(path); }
  TextView OwnName(TextView path) override { return files_.OwnName(path); }
  FailureList reported;
  std::vector<Text> own;  // the program's own files

 protected:
  FakeFiles& files_;
};

class FilesStamping final : public FilesPlatform<StampPlatform> {
 public:
  using FilesPlatform::FilesPlatform;
  Read<ItemFacts> Facts(TextView path) override {
    const FakeFiles::Entry* entry = files_.Find(path);
    if (!entry) return {3, {}};
    return {
        0,
        {entry->folder ? 16u : 32u, Packed(entry->time), 0, 0, {FakeFiles::kVolume, entry->file}}};
  }
  const std::optional<std::string>& LoadSettings() override { return settings_; }
  AnsiDecoder Ansi() override { return nullptr; }
  Read<ItemTime> StampTime(TextView, const ItemFacts& facts) override {
    const std::uint64_t v = facts.lastWrite;
    return {0,
            {{static_cast<int>(v / 10000000000), static_cast<int>(v / 100000000 % 100),
              static_cast<int>(v / 1000000 % 100), static_cast<int>(v / 10000 % 100),
              static_cast<int>(v / 100 % 100), static_cast<int>(v % 100)}}};
  }
  void ShowSettingsProblem(PatternStatus) override {}
  void ShowFailures(const FailureList& failures, const PathList&) override { reported = failures; }

 private:
  std::optional<std::string> settings_ = "yyyymmddhhnnss";
};

class FilesRemoval final : public FilesPlatform<RemovalPlatform> {
 public:
  using FilesPlatform::FilesPlatform;
  void ShowNoStamp(TextView) override { ++noStampBoxes; }
  void ShowFailures(const FailureList& failures) override { reported = failures; }
  int noStampBoxes = 0;
};

}  // namespace stamp
