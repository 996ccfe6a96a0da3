// Each path costs one rename, and one read of its attributes unless its folder's listing gave
// them; a command-line path also one lookup of its long form.
#include "win/removal_platform_win.h"

#include "win/error_text_win.h"
#include "win/item_reads_win.h"
#include "win/long_names_win.h"
#include "win/program_file_win.h"
#include "win/rename_win.h"
#include "core/program_name.h"
#include "win/report_win.h"
#include "core/texts.h"

namespace stamp {

Text WinRemovalPlatform::LongName(TextView path, std::uint32_t& error) {
  return stamp::LongName(path, error);
}

void WinRemovalPlatform::Snapshot(std::span<const TextView> items) { listings_.List(items); }

std::span<const Text> WinRemovalPlatform::OwnFiles() { return {&ProgramFile(), 1}; }

// The item's attributes tell a link that the rename must not follow.
std::uint32_t WinRemovalPlatform::Rename(TextView from, TextView to) {
  const Read<ItemFacts> facts = listings_.Read(from);
  renamed_ = {};
  const std::uint32_t error = RenameItem(from, to, facts.value.attributes);
  if (error == 0) renamed_ = facts.value.id;
  return error;
}

Read<ItemId> WinRemovalPlatform::IdentityOf(TextView path) { return ReadIdentity(path); }

void WinRemovalPlatform::ShowNoStamp(TextView name) { boxes_.Show(texts::kNoDate, name, 0); }

void WinRemovalPlatform::ShowFailures(const FailureList& failures) {
  // The command line's report: no window yet, the primary monitor holds it.
  ShowReport(nullptr, BatchReport(failures, ErrorText));
}

}  // namespace stamp
