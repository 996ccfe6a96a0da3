// What a batch asks of the file system besides its routes' own reads: the long form of a path,
// the identity of an item, and the rename that never replaces.
#pragma once

#include <cstdint>

#include "core/item_facts.h"
#include "core/path.h"
#include "core/read.h"

namespace stamp {

// Where a batch's paths come from, which decides the path it works on for a path it was given
// (ItemPath): on the command line and a paste its long form, which spells each name as the item
// bears it (pasted text may be typed in any case); on a drop its long form only when a name may
// be a short one, so that other paths do not pay for the lookup (the shell's are exact).
enum class PathSource { kCommandLine, kDrop, kPaste };

// The platform's rename: 0 when done, else the system's error code. It never replaces an
// existing item. RenameKnown is given the facts the batch read of the item, so that the rename
// need not read them again.
class Renamer {
 public:
  virtual std::uint32_t Rename(TextView from, TextView to) = 0;
  virtual std::uint32_t RenameKnown(TextView from, TextView to, const ItemFacts&) {
    return Rename(from, to);
  }

 protected:
  ~Renamer() = default;
};

// The platform's long-name lookup: the long form of a path, the path unchanged when the system
// has none. When the long form cannot be had for a path that may hold a short name, error is
// set to the system's reason and the path is not to be used.
class LongNames {
 public:
  virtual Text LongName(TextView path, std::uint32_t& error) = 0;

 protected:
  ~LongNames() = default;
};

// The identity of the item at a path, read alone (a batch asks only where text cannot decide:
// names of the program's own files, names that differ only in case, a batch over more than one
// root), or the system's error code.
class Identities {
 public:
  virtual Read<ItemId> IdentityOf(TextView path) = 0;

 protected:
  ~Identities() = default;
};

// What a batch reads of its items besides a route's own reads.
class BatchFiles : public LongNames, public Identities {
 public:
  // Before the batch's first rename: the batch keeps each item's identity (it records its renames
  // for a take-back), so that the platform reads identities with the facts, where a listing of
  // the item's folder gives them at no cost an item.
  virtual void IdentifyEach(bool) {}
  // The item's own last name where the platform's read of it gave one that differs from path's
  // in case alone (its folder's listing does), so that a rename keeps it; empty otherwise. It
  // stays valid until the next read.
  virtual TextView OwnName(TextView) { return {}; }

 protected:
  ~BatchFiles() = default;
};

// What a take-back or a put-back needs: the rename, and the identity of the item now at a name,
// which must be the one the batch renamed.
class ReversalFiles : public Renamer, public Identities {
 protected:
  ~ReversalFiles() = default;
};

}  // namespace stamp
