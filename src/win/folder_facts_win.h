// The facts of a batch's items read ahead: where the batch holds many items of one folder, from
// one listing of that folder, made when the batch reaches the first of them, instead of one read
// an item.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <span>
#include <vector>

#include "core/batch_paths.h"
#include "core/item_facts.h"
#include "core/path.h"
#include "core/read.h"

namespace stamp {

// One batch's listings. The paths handed to List stay the batch's own, valid until the next
// List; what a listing gives is kept for the batch's items (their facts with their identities,
// the file ID from the listing and the volume's serial number read once for the folder). A folder
// is listed when its first item is read, not before: List itself only counts each folder's items,
// in one pass over the texts.
class FolderListings {
 public:
  // Takes the batch's paths: each folder that holds enough of them for its listing to cost
  // fewer calls than the reads of those items would is listed when the first of them is read.
  // An empty list lets go of the last.
  void List(BatchPaths paths);

  // The item's own last name, where its folder's listing gave it in another case than path's
  // (the folder is listed now when it was not yet); empty otherwise.
  TextView OwnName(TextView path);
  // Every folder that holds one of the batch's items is listed, not only those that hold many:
  // for a batch that keeps each item's identity, which a listing gives with the facts and an
  // item's own read does not, a listing costs fewer calls than the items' reads.
  void ListEvery(bool every) { every_ = every; }
  // path's facts: from the listing, once (a second item of the same text is read anew, as it
  // would be without a listing); else from the item's own read.
  stamp::Read<ItemFacts> Read(TextView path);

  // With keep, each folder is listed to its end and the names keep takes are kept, so that a
  // question about the folder's other items (a photo's sidecars) costs no listing of its own.
  void KeepNames(bool (*keep)(TextView name)) { keep_ = keep; }
  // The names kept of the folder (its path with its final "\"), when it was listed whole.
  const std::vector<Text>* KeptNames(TextView folder) const;

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  struct Folder {
    TextView text;  // with its final "\"
    FoldedHash hash;
    std::uint32_t items = 0;  // the batch's distinct listable texts in it
    bool listed = false;
    bool whole = false;  // listed to its end, its names kept
    std::vector<Text> kept;
  };
  // The item of path's text, or kNone when it is not one a listing can give.
  std::uint32_t ItemOf(TextView path) const;
  std::uint32_t FolderOf(TextView folder, std::uint64_t hash) const;
  // Twice the folders' table, its folders placed anew.
  void GrowFolderSlots();
  void ListFolder(Folder& folder);
  std::uint32_t VolumeOf(TextView folder, HANDLE handle);
  std::optional<ItemFacts> Take(TextView path, bool take);

  bool (*keep_)(TextView name) = nullptr;
  BatchPaths paths_;
  std::vector<Folder> folders_;
  // Open addressing, by the folded hash of the text: folders into folders_, items into paths_
  // (the first of each text), kNone where empty.
  std::vector<std::uint32_t> folderSlots_, itemSlots_;
  // What the listings gave of the items, kItemsAChunk items a chunk by their index in the
  // batch: a chunk is made when a listing gives one of its items and let go once every item it
  // was given for is taken, so that a batch whose folders follow one another holds the facts of
  // a few folders at a time, not of all its items.
  static constexpr std::size_t kItemsAChunk = 1024;
  struct Chunk {
    // attributes kNotGiven where the listing gave nothing or the item was taken
    ItemFacts facts[kItemsAChunk];
    bool exact[kItemsAChunk];  // the listing named the item as the batch wrote it
    std::size_t given = 0;     // the items whose facts are here, not yet taken
  };
  // The chunk of item, made when make is set; nullptr when there is none.
  Chunk* ChunkOf(std::uint32_t item, bool make);
  std::vector<std::unique_ptr<Chunk>> chunks_;
  // The items the listing named in another case, with their own names: few, if any.
  std::vector<std::pair<std::uint32_t, Text>> names_;
  bool every_ = false;
  std::vector<std::pair<Text, std::uint32_t>> volumes_;  // each root's serial, as read
  std::vector<std::byte> buffer_;  // a listing's entries, made at the first listing
};

}  // namespace stamp
