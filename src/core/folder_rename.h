// The rename that keeps an item in its folder with a name of its own.
#pragma once

#include <cstdint>

#include "core/batch_files.h"
#include "core/errors.h"
#include "core/item_facts.h"
#include "core/path.h"

namespace stamp {

// Renames through the platform to the new path with its name trimmed as the system trims it
// (the extended form of a path, which reaches names that end in a dot or a space, would
// otherwise create one), and only when that keeps the item in its folder with a name of its
// own, not a device's. 0 when done, else the error code or own reason.
// With facts, the rename is given what the batch read of the item.
std::uint32_t RenameInFolder(Renamer& renamer, TextView from, TextView to,
                             const ItemFacts* facts = nullptr);

}  // namespace stamp
