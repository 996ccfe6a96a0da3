// Each path costs one read of the settings file's facts and one rename, and one read of its own
// facts unless its folder's listing gave them; the settings file is read whole again only when it
// has changed.
#include "platform_win.h"

#include "../shared/program_win.h"
#include "../shared/report_win.h"
#include "../shared/texts.h"
#include "../shared/ui_win.h"
#include "../shared/wide_win.h"

namespace stamp {

const Text& SettingsPath() {
  static const Text path = ProgramDirectory() + u"\\" + kSettingsFileName;
  return path;
}

Text WinStampPlatform::LongName(TextView path, std::uint32_t& error) {
  return stamp::LongName(path, error);
}

void WinStampPlatform::Snapshot(std::span<const TextView> items) { listings_.List(items); }

Read<ItemFacts> WinStampPlatform::Facts(TextView path) {
  const ItemState facts = listings_.Read(path);
  factsPath_ = path;
  attributes_ = facts.error == 0 ? facts.attributes : INVALID_FILE_ATTRIBUTES;
  if (facts.error != 0) return {facts.error, {}};
  const std::uint64_t lastWrite = static_cast<std::uint64_t>(facts.lastWrite.dwHighDateTime) << 32 |
                                  facts.lastWrite.dwLowDateTime;
  return {0, {facts.attributes, lastWrite}};
}

namespace {

bool SameFile(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b) {
  const auto same = [](const FILETIME& x, const FILETIME& y) {
    return x.dwLowDateTime == y.dwLowDateTime && x.dwHighDateTime == y.dwHighDateTime;
  };
  return a.dwFileAttributes == b.dwFileAttributes && a.nFileSizeLow == b.nFileSizeLow &&
         a.nFileSizeHigh == b.nFileSizeHigh && same(a.ftLastWriteTime, b.ftLastWriteTime) &&
         same(a.ftCreationTime, b.ftCreationTime);
}

}  // namespace

// Looked at anew for every path: a file written, replaced or removed meanwhile counts from the
// next path on. Only its facts are read while it stays the same file; opening and reading it
// costs several times a rename under Wine.
std::optional<std::string> WinStampPlatform::LoadSettings() {
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (!GetFileAttributesExW(W(SystemPath(SettingsPath())), GetFileExInfoStandard, &facts) ||
      (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    settings_.reset();
    return std::nullopt;
  }
  if (!settings_ || !SameFile(facts, settingsFacts_)) {
    settings_ = ReadWholeFile(SettingsPath());
    settingsFacts_ = facts;
  }
  return settings_;
}

AnsiDecoder WinStampPlatform::Ansi() { return DecodeAnsi; }

Read<DateTime> WinStampPlatform::StampTime(TextView, const ItemFacts& facts) {
  return StampTimeOf(facts.lastWrite);
}

std::uint32_t WinStampPlatform::Rename(TextView from, TextView to) {
  return RenameItem(from, to, from == factsPath_ ? attributes_ : ReadFacts(from).attributes);
}

void WinStampPlatform::ShowSettingsProblem(PatternStatus status) {
  boxes_.Show(
      status == PatternStatus::kForbidden ? texts::kSettingsForbidden : texts::kSettingsMissing,
      kProgramName, 0);
}

void WinStampPlatform::ShowFailures(const FailureList& failures) {
  // The command line's report: no window yet, the primary monitor holds it.
  ShowReport(nullptr, FailureContent(failures, ErrorText));
}

}  // namespace stamp
