// What one read of an item gives, from its folder's listing or from a read of the item alone:
// the one portable form in which an item's facts go from the read to its rename.
#pragma once

#include <cstdint>

namespace stamp {

// An item as the file system knows it whatever its path is spelled: its volume's serial number
// and its file ID. Two paths name one item exactly when their identities are equal; a path that
// could not be read has none (known() false), and equals nothing.
struct ItemId {
  std::uint32_t volume = 0;
  std::uint64_t file = 0;
  bool known() const { return file != 0; }
  friend bool operator==(const ItemId&, const ItemId&) = default;
};

// Times are the file system's own count: 100 ns ticks since 1601 (UTC), converted to a date-time
// only where a date source takes one.
struct ItemFacts {
  std::uint32_t attributes = 0;
  std::uint64_t lastWrite = 0;
  std::uint64_t creation = 0;
  std::uint64_t size = 0;
  ItemId id;  // known where the read gave it (a listing does)
};

}  // namespace stamp
