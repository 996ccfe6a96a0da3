// The reads of one item by its path: its facts, and its identity.
#pragma once

#include "core/item_facts.h"
#include "core/path.h"
#include "core/read.h"

namespace stamp {

// What one read of the item alone gives: its attributes, last-write time and size (one call; no
// identity, which the item's own read cannot give without opening it).
Read<ItemFacts> ReadFacts(TextView path);
// The item's identity, read through a handle of the item (opened for no access, with every other
// opener let in): its volume's serial number and its file ID, as a listing of its folder gives
// them.
Read<ItemId> ReadIdentity(TextView path);

}  // namespace stamp
