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
// What a listing costs: opening the folder, one query that fills the buffer, the volume's serial
// number (one query, which with the file IDs of the entries gives each item's identity; once a
// batch for each root, VolumeOf), and the closing, 3 or 4 calls, then one query a refill of the
// buffer of 64 KiB (entries of 104 bytes and the name, 8-byte aligned: about 450 of names of 20
// characters), against one call for an item's own read. A folder of 100 is so listed in 4 calls, as
// many as the system's own listing took with its 8 KiB of entries (open, two queries, close)
// without the identities. A listing therefore pays only for a folder whose wanted items are many
// and dense.
//
// So with the rules below, the facts of: 100 items of a folder of 100, 4 calls instead of 100;
// 100,000 items in folders of 100, 4,000 instead of 100,000; one item of a folder of 100,000, 1
// as before (not listed); 100 items spread over a folder of 100,000, at most the listing's first
// 4 calls beside the items' own reads, the most a listing can add. Under Wine a listing is no
// faster than the reads it spares, and its first query reads the whole folder (about 150 ms for
// 100,000 entries); the calls are what an NTFS volume or a network share pays for.
#include "win/folder_facts_win.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "win/fs_win.h"
#include "win/wide_win.h"

namespace stamp {

namespace {

// A folder is listed only for at least this many items of the batch: the 3 calls a listing
// costs in any case are then at most a tenth of the reads it may spare. At worst, when its first
// buffer holds none of them, a listing costs those 3 beside the items' own reads.
constexpr std::size_t kFewestItems = 32;
constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::uint32_t kNotGiven = INVALID_FILE_ATTRIBUTES;

// The bytes an entry takes in the buffer of a listing.
std::size_t EntryBytes(std::size_t nameLength) {
  return (offsetof(FILE_ID_BOTH_DIR_INFO, FileName) + 2 * nameLength + 7) / 8 * 8;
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

// Filled to at most four fifths: a table of 5 to 10 bytes an item, its look-ups a few probes in
// one or two cache lines.
std::size_t SlotsFor(std::size_t count) {
  std::size_t size = 2;
  while (size < count + count / 4 + 1) size *= 2;
  return size;
}

std::uint64_t HashOf(FoldedHash hash, TextView more) {
  for (const char16_t c : more) hash.Add(c);
  return hash.value();
}

}  // namespace

void FolderListings::List(BatchPaths paths) {
  paths_ = paths;
  folders_.clear();
  folderSlots_.clear();
  itemSlots_.clear();
  chunks_.clear();
  names_.clear();
  volumes_.clear();
  if (paths.empty()) {
    // Given back by swapping with empty tables: built without exceptions, the library's
    // shrink_to_fit keeps a table's capacity.
    decltype(folders_)().swap(folders_);
    decltype(folderSlots_)().swap(folderSlots_);
    decltype(itemSlots_)().swap(itemSlots_);
    decltype(chunks_)().swap(chunks_);
    decltype(names_)().swap(names_);
    return;
  }
  // A drop holds many paths a folder: the folders' table grows with the folders found.
  folderSlots_.assign(SlotsFor(0), kNone);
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
        if (SlotsFor(folders_.size()) > folderSlots_.size()) GrowFolderSlots();
      }
      last = FolderOf(split.folder, hash.value());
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

// The item of path's text; else, for a path that differs from one of the batch's in the case of
// its last name alone (its own name's case, OwnName), that one.
std::uint32_t FolderListings::ItemOf(TextView path) const {
  if (itemSlots_.empty()) return kNone;
  const std::size_t mask = itemSlots_.size() - 1;
  std::uint32_t folded = kNone;
  for (std::size_t at = static_cast<std::size_t>(FoldedHashOf(path)) & mask;;
       at = (at + 1) & mask) {
    const std::uint32_t item = itemSlots_[at];
    if (item == kNone) return folded;
    if (paths_[item] == path) return item;
    if (folded == kNone && SameName(paths_[item], path)) folded = item;
  }
}

void FolderListings::GrowFolderSlots() {
  folderSlots_.assign(2 * folderSlots_.size(), kNone);
  const std::size_t mask = folderSlots_.size() - 1;
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    std::size_t at = static_cast<std::size_t>(folders_[i].hash.value()) & mask;
    while (folderSlots_[at] != kNone) at = (at + 1) & mask;
    folderSlots_[at] = static_cast<std::uint32_t>(i);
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
  if (folder.items < (every_ ? 1 : kFewestItems)) return;
  if (chunks_.empty()) chunks_.resize((paths_.size() + kItemsAChunk - 1) / kItemsAChunk);
  HANDLE find = CreateFileW(W(SystemPath(folder.text)), FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (find == INVALID_HANDLE_VALUE) return;
  const std::uint32_t volume = VolumeOf(folder.text, find);
  if (buffer_.empty()) buffer_.resize(kBufferBytes);
  std::byte* const buffer = buffer_.data();
  const std::size_t mask = itemSlots_.size() - 1;
  std::size_t found = 0, bytes = 0;
  FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(find, query, buffer, kBufferBytes)) {
      folder.whole = keep_ && GetLastError() == ERROR_NO_MORE_FILES;
      break;
    }
    query = FileIdBothDirectoryInfo;
    bool more = true;
    for (std::size_t at = 0; more;) {
      const auto& entry = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
      const TextView name(reinterpret_cast<const char16_t*>(entry.FileName),
                          entry.FileNameLength / sizeof(WCHAR));
      // The entry is the item of its name as written, else of a name that differs in case alone
      // (given in another case: the entry's name is the item's own), unless the folder holds
      // an entry of the name as written too (names that differ in case alone are two items).
      for (std::size_t slot = static_cast<std::size_t>(HashOf(folder.hash, name)) & mask;;
           slot = (slot + 1) & mask) {
        const std::uint32_t item = itemSlots_[slot];
        if (item == kNone) break;
        const TextView path = paths_[item];
        if (path.size() != folder.text.size() + name.size() || !path.starts_with(folder.text)) {
          continue;
        }
        const TextView itemName = path.substr(folder.text.size());
        const bool exact = itemName == name;
        if (!exact && !SameName(itemName, name)) continue;
        Chunk& chunk = *ChunkOf(item, true);
        const std::size_t own = item % kItemsAChunk;
        if (!exact && chunk.exact[own]) continue;
        if (chunk.facts[own].attributes == kNotGiven) ++found, ++chunk.given;
        chunk.facts[own] = {entry.FileAttributes,
                            static_cast<std::uint64_t>(entry.LastWriteTime.QuadPart),
                            static_cast<std::uint64_t>(entry.CreationTime.QuadPart),
                            static_cast<std::uint64_t>(entry.EndOfFile.QuadPart),
                            {volume, static_cast<std::uint64_t>(entry.FileId.QuadPart)}};
        chunk.exact[own] = exact;
        std::erase_if(names_, [&](const auto& named) { return named.first == item; });
        if (!exact) names_.emplace_back(item, Text(name));
      }
      if (keep_ && !(entry.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && keep_(name)) {
        folder.kept.emplace_back(name);
      }
      bytes += EntryBytes(name.size());
      if (entry.NextEntryOffset == 0) more = false;
      at += entry.NextEntryOffset;
    }
    if (!keep_) {
      if (found == folder.items) break;
      // The listing goes on while the refills have paid for themselves.
      if (bytes / kBufferBytes > found) break;
    }
  }
  CloseHandle(find);
}

// The volume's serial number is read once a batch for each root (drive letter or share): under
// Wine each read is a round trip to its mount manager (0.3 to 0.8 ms), which would cost more than
// the listing's own queries. A folder of another volume mounted under the root would so carry the
// root's serial: its items' identities then differ from their own, and a take-back leaves them
// (listed) rather than turning another item.
std::uint32_t FolderListings::VolumeOf(TextView folder, HANDLE handle) {
  std::size_t end = folder.find(u'\\');
  if (folder.starts_with(u"\\\\")) end = folder.find(u'\\', folder.find(u'\\', 2) + 1);
  const TextView root = folder.substr(0, end);
  for (const auto& [known, serial] : volumes_) {
    if (SameName(known, root)) return serial;
  }
  DWORD serial = 0;
  if (!GetVolumeInformationByHandleW(handle, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
    return 0;
  }
  volumes_.emplace_back(Text(root), serial);
  return serial;
}

std::optional<ItemFacts> FolderListings::Take(TextView path, bool take) {
  const std::uint32_t item = ItemOf(path);
  if (item == kNone) return std::nullopt;
  const TextView folderText = SplitPath(path).folder;
  Folder& folder = folders_[FolderOf(folderText, FoldedHashOf(folderText))];
  if (!folder.listed) ListFolder(folder);
  Chunk* chunk = ChunkOf(item, false);
  const std::size_t at = item % kItemsAChunk;
  if (!chunk || chunk->facts[at].attributes == kNotGiven) return std::nullopt;
  const ItemFacts listed = chunk->facts[at];
  if (take) {
    chunk->facts[at].attributes = kNotGiven;
    // Only a listing asks what a chunk says of the names, and a batch lists each folder once.
    if (--chunk->given == 0) chunks_[item / kItemsAChunk].reset();
  }
  return listed;
}

FolderListings::Chunk* FolderListings::ChunkOf(std::uint32_t item, bool make) {
  if (chunks_.empty()) return nullptr;
  std::unique_ptr<Chunk>& chunk = chunks_[item / kItemsAChunk];
  if (!chunk && make) {
    chunk = std::make_unique<Chunk>();
    for (ItemFacts& facts : chunk->facts) facts.attributes = kNotGiven;
    std::fill(std::begin(chunk->exact), std::end(chunk->exact), false);
  }
  return chunk.get();
}

const std::vector<Text>* FolderListings::KeptNames(TextView folder) const {
  if (folderSlots_.empty()) return nullptr;
  const std::uint32_t f = FolderOf(folder, FoldedHashOf(folder));
  return f != kNone && folders_[f].whole ? &folders_[f].kept : nullptr;
}

TextView FolderListings::OwnName(TextView path) {
  const std::uint32_t item = ItemOf(path);
  if (item == kNone) return {};
  Take(path, false);
  for (const auto& [named, name] : names_) {
    if (named == item && NameOf(path) != name) return name;
  }
  return {};
}

stamp::Read<ItemFacts> FolderListings::Read(TextView path) {
  if (const std::optional<ItemFacts> listed = Take(path, true)) return {0, *listed};
  return ReadFacts(path);
}

}  // namespace stamp
