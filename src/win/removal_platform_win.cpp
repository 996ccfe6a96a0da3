// Each path costs one rename, and one read of its attributes unless its folder's listing gave
// them; a command-line path also one lookup of its long form.
#include "win/removal_platform_win.h"

#include "win/rename_win.h"
#include "core/texts.h"

namespace stamp {

// The item's attributes tell a link that the rename must not follow.
std::uint32_t WinRemovalPlatform::Rename(TextView from, TextView to) {
  const Read<ItemFacts> facts = listings_.Read(from);
  renamed_ = {};
  const std::uint32_t error = RenameItem(from, to, facts.value.attributes);
  if (error == 0) renamed_ = facts.value.id;
  return error;
}

void WinRemovalPlatform::ShowNoStamp(TextView name) { boxes_.Show(texts::kNoDate, name, 0); }

void WinRemovalPlatform::ShowFailures(const FailureList& failures) {
  ShowCommandLineReport(failures);
}

}  // namespace stamp
