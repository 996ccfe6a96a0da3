// What a listing costs, counted in Wine's relay trace of ntdll (names of 11 characters): opening
// the folder, one query that fills the buffer, and the closing, 3 calls, then one query a refill
// of 68 entries (102 entries: 2 queries and a third that finds no more; 1,002: 16; 100,002:
// 1,472), against one call for an item's own read. FIND_FIRST_EX_LARGE_FETCH gives no larger
// buffer there: 8 KiB of entries of 94 bytes and the name, 8-byte aligned. Windows fills 64 KiB
// with it, so that the same count stays an upper bound there. A listing therefore pays only for
// a folder whose wanted items are many and dense: one of a folder of 100,000 costs 1 call read
// alone and 1,474 listed.
//
// Measured so with the rules below, the facts of: 100 items of a folder of 100, 4 calls instead
// of 100; 100,000 items in folders of 100, 4,000 instead of 100,000; one item of a folder of
// 100,000, 1 as before (not listed); 100 items spread over a folder of 100,000 (one in 1,000, or
// its last 100), 103 instead of 100, the most a listing can add. Under Wine a listing is no
// faster than the reads it spares, and its first query reads the whole folder (about 150 ms for
// 100,000 entries); the calls are what an NTFS volume or a network share pays for.
#include "folder_facts_win.h"

#include <algorithm>
#include <cwchar>

#include "fs_win.h"
#include "wide_win.h"

namespace stamp {

namespace {

// A folder is listed only for at least this many items of the batch: the 3 calls a listing
// costs in any case are then at most a tenth of the reads it may spare. At worst, when its first
// buffer holds none of them, a listing costs those 3 beside the items' own reads.
constexpr std::size_t kFewestItems = 32;
constexpr std::size_t kBufferBytes = 8192;

// The bytes an entry takes in the buffer of a listing.
std::size_t EntryBytes(std::size_t nameLength) { return (94 + 2 * nameLength + 7) / 8 * 8; }

std::uint64_t Packed(const FILETIME& time) {
  return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

FILETIME Unpacked(std::uint64_t time) {
  return {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
}

// The folder with its final "\" and the name after it.
struct Split {
  TextView folder;
  TextView name;
};
Split SplitPath(TextView path) {
  const std::size_t cut = LastPos(path, u'\\');
  return {path.substr(0, cut), path.substr(cut)};
}

bool Before(const Split& a, const Split& b) {
  const int folder = a.folder.compare(b.folder);
  return folder != 0 ? folder < 0 : a.name < b.name;
}

// A path whose item a listing can name: a plain full path, its name neither a step nor possibly
// a short one (those are read under their long form, another text).
bool Listable(TextView path) {
  const Split split = SplitPath(path);
  return !split.name.empty() && split.name != u"." && split.name != u".." &&
         !MayHoldShortName(path) && !HoldsUndecodable(path) && IsPlainFullPath(path);
}

}  // namespace

void FolderListings::List(std::span<const TextView> paths) {
  paths_ = paths;
  entries_.clear();
  std::vector<Entry> all;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (Listable(paths[i])) {
      all.push_back({static_cast<std::uint32_t>(i), INVALID_FILE_ATTRIBUTES, 0, 0});
    }
  }
  const auto split = [&](const Entry& e) { return SplitPath(paths_[e.item]); };
  // Equal texts keep the batch's order, so that the first of them is the one listed.
  std::sort(all.begin(), all.end(), [&](const Entry& a, const Entry& b) {
    const Split x = split(a), y = split(b);
    if (Before(x, y)) return true;
    return !Before(y, x) && a.item < b.item;
  });
  for (auto group = all.begin(); group != all.end();) {
    const TextView folder = split(*group).folder;
    const auto end =
        std::find_if(group, all.end(), [&](const Entry& e) { return split(e).folder != folder; });
    if (static_cast<std::size_t>(end - group) >= kFewestItems) {
      ListFolder(folder, std::span<Entry>(group, end));
    }
    group = end;
  }
  std::erase_if(all, [](const Entry& e) { return e.attributes == INVALID_FILE_ATTRIBUTES; });
  all.shrink_to_fit();
  entries_ = std::move(all);
}

// The listing goes on past a buffer only while it has found at least as many of the items as
// the buffers it has refilled: a refill, one call, is then paid for by the reads it spares. It
// ends as soon as every item is found, before the query that would find no more.
void FolderListings::ListFolder(TextView folder, std::span<Entry> items) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(W(SystemPath(Text(folder) + u"*")), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return;
  const auto nameOf = [&](const Entry& e) { return SplitPath(paths_[e.item]).name; };
  std::size_t found = 0, bytes = 0;
  for (;;) {
    const TextView name(reinterpret_cast<const char16_t*>(data.cFileName),
                        std::wcslen(data.cFileName));
    const auto first = std::lower_bound(items.begin(), items.end(), name,
                                        [&](const Entry& e, TextView n) { return nameOf(e) < n; });
    if (first != items.end() && nameOf(*first) == name &&
        first->attributes == INVALID_FILE_ATTRIBUTES) {
      first->attributes = data.dwFileAttributes;
      first->lastWrite = Packed(data.ftLastWriteTime);
      first->size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
      // Later items of the same text are read alone, as they would be without a listing.
      for (auto same = first; same != items.end() && nameOf(*same) == name; ++same) ++found;
    }
    if (found == items.size()) break;
    // The next entry is taken to be as long as this one.
    bytes += EntryBytes(name.size());
    if ((bytes + EntryBytes(name.size())) / kBufferBytes > found) break;
    if (!FindNextFileW(find, &data)) break;
  }
  FindClose(find);
}

std::size_t FolderListings::Find(TextView path) const {
  const Split key = SplitPath(path);
  const auto at = std::lower_bound(
      entries_.begin(), entries_.end(), key,
      [&](const Entry& e, const Split& k) { return Before(SplitPath(paths_[e.item]), k); });
  if (at == entries_.end() || paths_[at->item] != path ||
      at->attributes == INVALID_FILE_ATTRIBUTES) {
    return kNotListed;
  }
  return static_cast<std::size_t>(at - entries_.begin());
}

std::optional<ItemState> FolderListings::Listed(TextView path) const {
  const std::size_t at = Find(path);
  if (at == kNotListed) return std::nullopt;
  return ItemState{0, entries_[at].attributes, Unpacked(entries_[at].lastWrite), entries_[at].size};
}

ItemState FolderListings::Read(TextView path) {
  if (const std::size_t at = Find(path); at != kNotListed) {
    Entry& entry = entries_[at];
    const ItemState listed{0, entry.attributes, Unpacked(entry.lastWrite), entry.size};
    entry.attributes = INVALID_FILE_ATTRIBUTES;
    return listed;
  }
  const FileFacts facts = ReadFacts(path);
  return {facts.error, facts.attributes, facts.lastWrite, facts.size};
}

}  // namespace stamp
