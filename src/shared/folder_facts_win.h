// The facts of a batch's items read ahead, before its first rename: where the batch holds many
// items of one folder, from one listing of that folder instead of one read an item.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "path.h"

namespace stamp {

// What the programs take of an item: its attributes, its last-write time and its size.
struct ItemState {
  std::uint32_t error = 0;  // the system's error code, 0 when read
  std::uint32_t attributes = 0;
  FILETIME lastWrite{};
  std::uint64_t size = 0;
};

// One batch's listings. The paths handed to List stay the batch's own, valid until the next
// List; only the items found in the folders listed are kept, 24 bytes each.
class FolderListings {
 public:
  // Lists each folder that holds enough of paths for its listing to cost fewer calls than the
  // reads of those items would, and keeps what it gives of them; an empty list lets go of the
  // last.
  void List(std::span<const TextView> paths);

  // What path's folder's listing gave of it, when it gave something not taken yet.
  std::optional<ItemState> Listed(TextView path) const;
  // path's facts: from the listing, once (a second item of the same text is read anew, as it
  // would be without a listing); else from the item's own read.
  ItemState Read(TextView path);

 private:
  struct Entry {
    std::uint32_t item;        // in the paths listed
    std::uint32_t attributes;  // INVALID_FILE_ATTRIBUTES: not in the listing, or taken
    std::uint64_t lastWrite;
    std::uint64_t size;
  };
  static constexpr std::size_t kNotListed = ~std::size_t{0};
  void ListFolder(TextView folder, std::span<Entry> items);
  // The entry that holds what the listing gave of path and was not taken yet, or kNotListed.
  std::size_t Find(TextView path) const;

  std::span<const TextView> paths_;
  std::vector<Entry> entries_;  // sorted by folder, then by name
};

}  // namespace stamp
