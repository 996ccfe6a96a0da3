// When a folder is listed: at the first of its items that the batch reads, not before the
// batch's first rename. The items' facts a listing gives are those the batch wants either way:
// an item's own attributes and time do not change when the batch renames its neighbours, and a
// folder whose time the batch's renames inside it would change is prepared before the first
// rename (BatchRoute::Prepare) and read alone then. So the listing costs the same calls as
// before, only later: on an NTFS volume each of its queries is one call of 10-30 us, against
// the item reads it spares (as many calls, one an item); on a network share each query is one
// round trip, as each item's own read is. What a batch pays before its first rename is then
// one pass over its texts (counting each folder's items), whatever their number.
//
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
#include "win/folder_facts_win.h"

#include <cwchar>

#include "win/fs_win.h"
#include "win/wide_win.h"

namespace stamp {

namespace {

// A folder is listed only for at least this many items of the batch: the 3 calls a listing
// costs in any case are then at most a tenth of the reads it may spare. At worst, when its first
// buffer holds none of them, a listing costs those 3 beside the items' own reads.
constexpr std::size_t kFewestItems = 32;
constexpr std::size_t kBufferBytes = 8192;
constexpr std::uint32_t kNotGiven = INVALID_FILE_ATTRIBUTES;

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

// A path whose item a listing can name: a plain full path, its name neither a step nor possibly
// a short one (those are read under their long form, another text).
bool Listable(TextView path) {
  const Split split = SplitPath(path);
  return !split.name.empty() && split.name != u"." && split.name != u".." &&
         !MayHoldShortName(path) && !HoldsUndecodable(path) && IsPlainFullPath(path);
}

std::size_t SlotsFor(std::size_t count) {
  std::size_t size = 2;
  while (size < count + count / 2 + 1) size *= 2;
  return size;
}

std::uint64_t HashOf(FoldedHash hash, TextView more) {
  for (const char16_t c : more) hash.Add(c);
  return hash.value();
}

}  // namespace

void FolderListings::List(std::span<const TextView> paths) {
  paths_ = paths;
  folders_.clear();
  folderSlots_.clear();
  itemSlots_.clear();
  attributes_.clear();
  lastWrite_.clear();
  size_.clear();
  if (paths.empty()) {
    folders_.shrink_to_fit();
    folderSlots_.shrink_to_fit();
    itemSlots_.shrink_to_fit();
    attributes_.shrink_to_fit();
    lastWrite_.shrink_to_fit();
    size_.shrink_to_fit();
    return;
  }
  folderSlots_.assign(SlotsFor(paths.size()), kNone);
  itemSlots_.assign(SlotsFor(paths.size()), kNone);
  // Paths of one folder follow one another in a drop: the last path's folder is looked up once.
  std::uint32_t last = kNone;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const TextView path = paths[i];
    if (!Listable(path)) continue;
    const Split split = SplitPath(path);
    if (last == kNone || folders_[last].text != split.folder) {
      FoldedHash hash;
      for (const char16_t c : split.folder) hash.Add(c);
      const std::size_t folderMask = folderSlots_.size() - 1;
      std::size_t f = static_cast<std::size_t>(hash.value()) & folderMask;
      while (folderSlots_[f] != kNone && folders_[folderSlots_[f]].text != split.folder) {
        f = (f + 1) & folderMask;
      }
      if (folderSlots_[f] == kNone) {
        folderSlots_[f] = static_cast<std::uint32_t>(folders_.size());
        folders_.push_back({split.folder, hash, 0, false, false, {}});
      }
      last = folderSlots_[f];
    }
    Folder& folder = folders_[last];
    // The first of equal texts is the one a listing gives.
    const std::size_t mask = itemSlots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(HashOf(folder.hash, split.name)) & mask;
    while (itemSlots_[at] != kNone && paths[itemSlots_[at]] != path) at = (at + 1) & mask;
    if (itemSlots_[at] != kNone) continue;
    itemSlots_[at] = static_cast<std::uint32_t>(i);
    ++folder.items;
  }
}

std::uint32_t FolderListings::ItemOf(TextView path) const {
  if (itemSlots_.empty()) return kNone;
  const std::size_t mask = itemSlots_.size() - 1;
  for (std::size_t at = static_cast<std::size_t>(FoldedHashOf(path)) & mask;;
       at = (at + 1) & mask) {
    const std::uint32_t item = itemSlots_[at];
    if (item == kNone || paths_[item] == path) return item;
  }
}

std::uint32_t FolderListings::FolderOf(TextView folder, std::uint64_t hash) const {
  const std::size_t mask = folderSlots_.size() - 1;
  for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
    const std::uint32_t f = folderSlots_[at];
    if (f == kNone || folders_[f].text == folder) return f;
  }
}

// The listing goes on past a buffer only while it has found at least as many of the items as
// the buffers it has refilled: a refill, one call, is then paid for by the reads it spares. It
// ends as soon as every item is found, before the query that would find no more. A batch that
// keeps names lists each folder whole instead: for a folder it holds whole, that one query more,
// which spares the listing of its own that the question about the folder's names would make.
void FolderListings::ListFolder(Folder& folder) {
  folder.listed = true;
  if (folder.items < kFewestItems) return;
  if (attributes_.empty()) {
    attributes_.assign(paths_.size(), kNotGiven);
    lastWrite_.assign(paths_.size(), 0);
    size_.assign(paths_.size(), 0);
  }
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(W(SystemPath(Text(folder.text) + u"*")), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return;
  const std::size_t mask = itemSlots_.size() - 1;
  std::size_t found = 0, bytes = 0;
  for (;;) {
    const TextView name(reinterpret_cast<const char16_t*>(data.cFileName),
                        std::wcslen(data.cFileName));
    for (std::size_t at = static_cast<std::size_t>(HashOf(folder.hash, name)) & mask;;
         at = (at + 1) & mask) {
      const std::uint32_t item = itemSlots_[at];
      if (item == kNone) break;
      const TextView path = paths_[item];
      if (path.size() == folder.text.size() + name.size() && path.starts_with(folder.text) &&
          path.ends_with(name)) {
        attributes_[item] = data.dwFileAttributes;
        lastWrite_[item] = Packed(data.ftLastWriteTime);
        size_[item] = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        ++found;
        break;
      }
    }
    if (keep_ && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && keep_(name)) {
      folder.kept.emplace_back(name);
    }
    if (!keep_) {
      if (found == folder.items) break;
      // The next entry is taken to be as long as this one.
      bytes += EntryBytes(name.size());
      if ((bytes + EntryBytes(name.size())) / kBufferBytes > found) break;
    }
    if (!FindNextFileW(find, &data)) {
      folder.whole = keep_ && GetLastError() == ERROR_NO_MORE_FILES;
      break;
    }
  }
  FindClose(find);
}

std::optional<ItemState> FolderListings::Take(TextView path, bool take) {
  const std::uint32_t item = ItemOf(path);
  if (item == kNone) return std::nullopt;
  const TextView folderText = SplitPath(path).folder;
  Folder& folder = folders_[FolderOf(folderText, FoldedHashOf(folderText))];
  if (!folder.listed) ListFolder(folder);
  if (attributes_.empty() || attributes_[item] == kNotGiven) return std::nullopt;
  const ItemState listed{0, attributes_[item], Unpacked(lastWrite_[item]), size_[item]};
  if (take) attributes_[item] = kNotGiven;
  return listed;
}

std::optional<ItemState> FolderListings::Listed(TextView path) { return Take(path, false); }

const std::vector<Text>* FolderListings::KeptNames(TextView folder) const {
  if (folderSlots_.empty()) return nullptr;
  const std::uint32_t f = FolderOf(folder, FoldedHashOf(folder));
  return f != kNone && folders_[f].whole ? &folders_[f].kept : nullptr;
}

ItemState FolderListings::Read(TextView path) {
  if (const std::optional<ItemState> listed = Take(path, true)) return *listed;
  const FileFacts facts = ReadFacts(path);
  return {facts.error, facts.attributes, facts.lastWrite, facts.size};
}

}  // namespace stamp
