// The rename that keeps an item in its folder with a name of its own.
#include "core/folder_rename.h"

#include "core/device_name.h"

namespace stamp {

std::uint32_t RenameInFolder(Renamer& renamer, TextView from, TextView to, const ItemFacts* facts) {
  const TextView target = TrimmedView(to);
  if (!StaysInFolder(from, target)) return kErrorInvalidName;
  if (SameName(NameOf(from), NameOf(target))) return kErrorAlreadyExists;
  if (IsDeviceName(NameOf(target))) return kReasonDeviceName;
  return facts ? renamer.RenameKnown(from, target, *facts) : renamer.Rename(from, target);
}

}  // namespace stamp
