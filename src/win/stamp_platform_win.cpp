// The stamp programs' platform: each path costs one rename, and one read of its own facts unless
// its folder's listing gave them.
#include "win/stamp_platform_win.h"

#include <cwchar>

#include "core/program_name.h"
#include "routes/sidecars.h"
#include "win/ansi_win.h"
#include "win/item_reads_win.h"
#include "win/path_forms_win.h"
#include "win/program_file_win.h"
#include "win/rename_win.h"
#include "core/texts.h"
#include "win/ui_win.h"
#include "win/wide_win.h"

namespace stamp {

void WinStampPlatform::Snapshot(BatchPaths items) {
  // A build that pairs sidecars asks which are beside each photo renamed: the listings keep
  // their names.
  if (kSidecarPairing) {
    listings_.KeepNames([](TextView name) { return SidecarKindOf(name) != SidecarKind::kNone; });
  }
  WinBatchPlatform::Snapshot(items);
}

// The settings file beside the program's own file in its long form: the settings path as the
// program reads it may spell the folder by its short name.
std::span<const Text> WinStampPlatform::OwnFiles() {
  static const Text files[] = {
      ProgramFile(),
      ProgramFile().substr(0, LastPos(ProgramFile(), u'\\')) + kSettingsFileName,
  };
  return files;
}

Read<ItemFacts> WinStampPlatform::Facts(TextView path) { return listings_.Read(path); }

AnsiDecoder WinStampPlatform::Ansi() { return DecodeAnsi; }

Read<ItemTime> WinStampPlatform::StampTime(TextView path, const ItemFacts& facts) {
  return StampTimeOf(path, facts, dates_);
}

std::uint32_t WinStampPlatform::Rename(TextView from, TextView to) {
  return RenameItem(from, to, ReadFacts(from).value.attributes);
}

// The route hands the facts it read of the item, so that the rename reads nothing again.
std::uint32_t WinStampPlatform::RenameKnown(TextView from, TextView to, const ItemFacts& facts) {
  return RenameItem(from, to, facts.attributes);
}

// From the batch's listing of the folder where it made one; else one listing of the whole folder,
// of which only the sidecars' names are kept: one query a buffer costs less than four reads of
// possible names for each photo.
std::vector<Text> WinStampPlatform::SidecarNames(TextView folder) {
  if (const std::vector<Text>* kept = listings_.KeptNames(Text(folder) + u"\\")) return *kept;
  std::vector<Text> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(W(SystemPath(Text(folder) + u"\\*")), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const TextView name(reinterpret_cast<const char16_t*>(data.cFileName),
                        std::wcslen(data.cFileName));
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        SidecarKindOf(name) != SidecarKind::kNone) {
      names.emplace_back(name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

void WinStampPlatform::ShowSettingsProblem(PatternStatus status) {
  boxes_.Show(status == PatternStatus::kForbidden  ? texts::kSettingsForbidden
              : status == PatternStatus::kTooLarge ? texts::kSettingsTooLarge
                                                   : texts::kSettingsMissing,
              kProgramName, 0);
}

void WinStampPlatform::ShowFailures(const FailureList& failures, const PathList& fellBack) {
  ShowCommandLineReport(failures, fellBack);
}

}  // namespace stamp
