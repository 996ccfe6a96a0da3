// The rename of one item in place, and a take-back's files that rename it.
#pragma once

#include <cstdint>

#include "core/batch_files.h"
#include "core/path.h"
#include "win/item_reads_win.h"

namespace stamp {

// Renames in place; never replaces an existing item, never copies and never gives a device's
// name. attributes are the item's own, as read before: a link is renamed only where the system
// renames the link itself. 0 or the error code.
std::uint32_t RenameItem(TextView from, TextView to, std::uint32_t attributes);

// A take-back's files: the item's identity at a name, and its rename with its attributes read
// first, so that a link is renamed only where the system renames the link itself.
class ItemFiles final : public ReversalFiles {
 public:
  std::uint32_t Rename(TextView from, TextView to) override;
  Read<ItemId> IdentityOf(TextView path) override { return ReadIdentity(path); }
};

}  // namespace stamp
