// Fuzzes how a given path is taken, where a stamp goes in a path, how it comes out again, and
// the guard that every rename of the three programs passes.
//
// Input: the first byte holds flags: bit 0, the item is a folder; bit 1, the platform's rename
// fails (with "access denied") rather than succeeding. The bytes after it are UTF-16LE code
// units (an odd last byte is dropped): the path up to the first U+0000, then the stamp text.
// Without a U+0000 all of it is the path and the stamp text is "20030314164208".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "routes/removal_route.h"
#include "stamps/strip.h"
#include "property.h"
#include "core/batch.h"
#include "core/folder_rename.h"
#include "core/device_name.h"
#include "routes/stamp_route.h"
#include "stamps/stamp.h"

namespace {

using stamp::Text;
using stamp::TextView;

// --- the properties ---

using fuzz::Property;

Property kStripsBack{
    "a name without brackets, stamped with a text without brackets or \\, strips back to the path "
    "and carries a stamp"};
Property kStampStaysInFolder{
    "stamping an item name with a text without brackets, \\, / or : keeps it in its folder"};
Property kStripInName{
    "a stripped path keeps the folder, and the guard refuses it exactly when the name left is "
    "empty, \".\" or \"..\""};
Property kTakenPath{
    "a taken path holds no /, is taken again unchanged, and loses only separators at its end"};
Property kCanonicalPath{
    "a path's one spelling is its own one spelling, holds no / and no . or .. name after its "
    "root, and a path taken as it is (IsCanonical) is already it"};
Property kGuard{
    "the platform is asked to rename only within the folder, from an item name to the new name "
    "trimmed of its final spaces and dots, neither the item's own nor a device's; else the "
    "refusal says which"};
Property kRemovalRoute{
    "Ombrast refuses a relative or undecodable path, reports a name without a stamp and renames "
    "any other only to its stripped path, through the guard"};
Property kStampRoute{
    "Dovrel refuses a relative path; with a readable pattern, it renames an item name at most "
    "once, through the guard, and a bracket-free stamp strips back to the path as the system "
    "trims it"};

struct Input {
  Text path;
  Text stampText;
  bool folder = false;
  bool renameFails = false;
};

void Check(Property& property, bool holds, const Input& input) {
  if (property.Holds(holds)) return;
  fuzz::PrintText("path", input.path);
  fuzz::PrintText("stamp text", input.stampText);
  std::fprintf(stderr, "folder: %d, rename fails: %d\n", input.folder, input.renameFails);
  std::abort();
}

// --- the target ---

constexpr std::uint32_t kAccessDenied = 5;

TextView FolderOf(TextView path) {
  return path.substr(0, path.size() - stamp::NameOf(path).size());
}

// What the programs may rename from and to: a name of the folder's own, not empty, "." or "..",
// without ":" (a drive or a stream) and without "/" (a separator on Windows too).
bool IsItemName(TextView name) {
  return !name.empty() && name != u"." && name != u".." &&
         name.find_first_of(u"\\/:") == TextView::npos;
}

bool Holds(TextView text, TextView characters) {
  return text.find_first_of(characters) != TextView::npos;
}

// Whether a rename from -> to keeps the item in its folder with a name of its own.
bool WithinFolder(TextView from, TextView to) {
  const TextView folder = FolderOf(from);
  return IsItemName(stamp::NameOf(from)) && to.starts_with(folder) &&
         IsItemName(to.substr(folder.size()));
}

struct RenameCall {
  Text from;
  Text to;
};

// The platform's side of every rename: recorded, done or refused as the input says.
class RecordingRenamer : public stamp::Renamer {
 public:
  explicit RecordingRenamer(bool fails) : fails_(fails) {}
  std::uint32_t Rename(TextView from, TextView to) override {
    renames.push_back({Text(from), Text(to)});
    return fails_ ? kAccessDenied : 0;
  }
  std::vector<RenameCall> renames;

 private:
  bool fails_;
};

class FakeRemovalPlatform final : public stamp::RemovalPlatform {
 public:
  explicit FakeRemovalPlatform(bool fails) : renamer_(fails) {}
  Text LongName(TextView path, std::uint32_t&) override { return Text(path); }
  void ShowNoStamp(TextView name) override { noStamp.emplace_back(name); }
  void ShowFailures(const stamp::FailureList& list) override { failures.push_back(list.listed()); }
  std::uint32_t Rename(TextView from, TextView to) override { return renamer_.Rename(from, to); }
  stamp::Read<stamp::ItemId> IdentityOf(TextView) override { return {2, {}}; }
  const std::vector<RenameCall>& renames() const { return renamer_.renames; }
  std::vector<Text> noStamp;
  std::vector<std::vector<stamp::Failure>> failures;

 private:
  RecordingRenamer renamer_;
};

constexpr stamp::DateTime kStampTime{2003, 3, 14, 16, 42, 8};

class FakeStampPlatform final : public stamp::StampPlatform {
 public:
  explicit FakeStampPlatform(const Input& input) : renamer_(input.renameFails), input_(input) {}
  Text LongName(TextView path, std::uint32_t&) override { return Text(path); }
  stamp::Read<stamp::ItemFacts> Facts(TextView) override {
    return {0, {input_.folder ? stamp::kDirectoryAttribute : 0u, 0, 0, 0, {}}};
  }
  const std::optional<std::string>& LoadSettings() override {
    settings_ = stamp::EncodeSettings(input_.stampText);
    return settings_;
  }
  stamp::AnsiDecoder Ansi() override { return nullptr; }
  stamp::Read<stamp::ItemTime> StampTime(TextView, const stamp::ItemFacts&) override {
    return {0, {kStampTime}};
  }
  void ShowSettingsProblem(stamp::PatternStatus) override { ++settingsProblems; }
  void ShowFailures(const stamp::FailureList& list, const stamp::PathList&) override {
    failures.push_back(list.listed());
  }
  std::uint32_t Rename(TextView from, TextView to) override { return renamer_.Rename(from, to); }
  stamp::Read<stamp::ItemId> IdentityOf(TextView) override { return {2, {}}; }
  const std::vector<RenameCall>& renames() const { return renamer_.renames; }
  int settingsProblems = 0;
  std::vector<std::vector<stamp::Failure>> failures;

 private:
  RecordingRenamer renamer_;
  const Input& input_;
  std::optional<std::string> settings_;
};

// The spaces and dots that end the last name go, as the system trims a plain path.
Text Trimmed(TextView path) {
  std::size_t end = path.size();
  while (end > 0 && (path[end - 1] == u' ' || path[end - 1] == u'.')) --end;
  return Text(path.substr(0, end));
}

// What the guard must do with a rename from -> to: ask the platform for target, or refuse.
struct Verdict {
  bool asked;
  Text target;
  std::uint32_t refusal;
};

Verdict GuardOf(TextView from, TextView to) {
  const Text target = Trimmed(to);
  if (!WithinFolder(from, target)) return {false, target, stamp::kErrorInvalidName};
  if (stamp::SameName(stamp::NameOf(from), stamp::NameOf(target))) {
    return {false, target, stamp::kErrorAlreadyExists};
  }
  if (stamp::IsDeviceName(stamp::NameOf(target))) return {false, target, stamp::kReasonDeviceName};
  return {true, target, 0};
}

bool EndsInSpaceOrDot(TextView path) { return path.ends_with(u' ') || path.ends_with(u'.'); }

void CheckGuard(const Input& input, TextView from, TextView to) {
  RecordingRenamer renamer(input.renameFails);
  const std::uint32_t result = stamp::RenameInFolder(renamer, from, to);
  const Verdict verdict = GuardOf(from, to);
  if (verdict.asked) {
    Check(kGuard,
          renamer.renames.size() == 1 && renamer.renames[0].from == from &&
              renamer.renames[0].to == verdict.target && !EndsInSpaceOrDot(verdict.target) &&
              result == (input.renameFails ? kAccessDenied : 0u),
          input);
  } else {
    Check(kGuard, renamer.renames.empty() && result == verdict.refusal, input);
  }
}

void CheckCanonicalPath(const Input& input) {
  const Text canonical = stamp::CanonicalPath(input.path);
  // A device's path (\\?\Volume{...}) keeps its own root, which the text cannot resolve.
  const bool full = stamp::IsFullPath(canonical) && !canonical.starts_with(u"\\\\?\\") &&
                    !canonical.starts_with(u"\\\\.\\");
  // A share's server and share are its root, names of no item.
  std::size_t root = 0;
  if (canonical.starts_with(u"\\\\")) {
    root = std::min(canonical.find(u'\\', canonical.find(u'\\', 2) + 1), canonical.size());
  }
  const Text below = canonical.substr(root);
  Check(kCanonicalPath,
        stamp::CanonicalPath(canonical) == canonical &&
            (!stamp::IsCanonical(input.path) || canonical == input.path) &&
            (!full || (!Holds(canonical, u"/") && below.find(u"\\.\\") == Text::npos &&
                       below.find(u"\\..\\") == Text::npos && !below.ends_with(u"\\.") &&
                       !below.ends_with(u"\\..") && below.find(u"\\\\") == Text::npos)),
        input);
}

void CheckTakenPath(const Input& input) {
  const Text taken = stamp::ItemPath(input.path);
  Text slashesAsSeparators = input.path;
  std::replace(slashesAsSeparators.begin(), slashesAsSeparators.end(), u'/', u'\\');
  const TextView rest = TextView(slashesAsSeparators).substr(taken.size());
  Check(kTakenPath,
        !Holds(taken, u"/") && stamp::ItemPath(taken) == taken &&
            slashesAsSeparators.starts_with(taken) &&
            rest.find_first_not_of(u'\\') == TextView::npos,
        input);
}

// A drop's batch, reported as the window reports it once the batch is done.
template <typename Platform, typename Run>
void Drop(Platform& platform, const Text& path, Run run) {
  const std::vector<TextView> paths{path};
  const stamp::Batch batch = run(platform, paths, nullptr, nullptr, stamp::PathSource::kDrop);
  if (batch.failures.empty()) return;
  if constexpr (std::is_base_of_v<stamp::StampPlatform, Platform>) {
    platform.ShowFailures(batch.failures, batch.fellBack);
  } else {
    platform.ShowFailures(batch.failures);
  }
}

// A path of blanks, or none, names nothing: it is listed as such and nothing is asked of the
// platform.
bool NamesNothing(TextView path) { return path.find_first_not_of(u' ') == TextView::npos; }

bool ListsOnly(const std::vector<std::vector<stamp::Failure>>& reports, TextView path,
               std::uint32_t code) {
  return reports.size() == 1 && reports[0].size() == 1 && reports[0][0].path == path &&
         reports[0][0].code == code;
}

void CheckRemovalRoute(const Input& input) {
  // The batch works on the path's one spelling, and names it as given where that differs.
  const Text path = stamp::CanonicalPath(input.path);
  const Text shown = path == stamp::ItemPath(input.path) ? path : input.path;
  const TextView name = stamp::NameOf(path);
  FakeRemovalPlatform platform(input.renameFails);
  Drop(platform, input.path, stamp::RunRemovalDrop);
  if (NamesNothing(input.path)) {
    Check(kRemovalRoute,
          platform.noStamp.empty() && platform.renames().empty() &&
              ListsOnly(platform.failures, input.path, stamp::kReasonNoPath),
          input);
    return;
  }
  // A drop's relative path would be taken from the current folder: it is listed, never read.
  if (!stamp::IsFullPath(path)) {
    Check(kRemovalRoute,
          platform.noStamp.empty() && platform.renames().empty() &&
              ListsOnly(platform.failures, input.path, stamp::kReasonNotFullPath),
          input);
    return;
  }
  if (Holds(path, u"\uFFFD")) {
    Check(kRemovalRoute,
          platform.noStamp.empty() && platform.renames().empty() &&
              ListsOnly(platform.failures, shown, stamp::kErrorNoUnicodeTranslation),
          input);
    return;
  }
  if (!stamp::CarriesStamp(name)) {
    Check(kRemovalRoute,
          platform.noStamp == std::vector<Text>{Text(name)} && platform.renames().empty() &&
              platform.failures.empty(),
          input);
    return;
  }
  const Verdict verdict = GuardOf(path, stamp::StripPath(path));
  Check(kRemovalRoute,
        platform.noStamp.empty() && platform.renames().size() == (verdict.asked ? 1u : 0u), input);
  if (verdict.asked) Check(kRemovalRoute, platform.renames()[0].to == verdict.target, input);
  if (!verdict.asked) {
    Check(kRemovalRoute, ListsOnly(platform.failures, shown, verdict.refusal), input);
  } else if (input.renameFails) {
    Check(kRemovalRoute, ListsOnly(platform.failures, shown, kAccessDenied), input);
  } else {
    Check(kRemovalRoute, platform.failures.empty(), input);
  }
}

void CheckStampRoute(const Input& input) {
  // The batch works on the path's one spelling, and names it as given where that differs.
  const Text path = stamp::CanonicalPath(input.path);
  const Text shown = path == stamp::ItemPath(input.path) ? path : input.path;
  FakeStampPlatform platform(input);
  Drop(platform, input.path, stamp::RunDrop);
  if (NamesNothing(input.path)) {
    Check(kStampRoute,
          platform.renames().empty() && platform.settingsProblems == 0 &&
              ListsOnly(platform.failures, input.path, stamp::kReasonNoPath),
          input);
    return;
  }
  // A drop's relative path would be taken from the current folder: it is listed, never read.
  if (!stamp::IsFullPath(path)) {
    Check(kStampRoute,
          platform.settingsProblems == 0 && platform.renames().empty() &&
              ListsOnly(platform.failures, input.path, stamp::kReasonNotFullPath),
          input);
    return;
  }
  const stamp::PatternRead read =
      stamp::DecodeSettings(stamp::EncodeSettings(input.stampText), nullptr);
  if (Holds(path, u"\uFFFD")) {
    Check(kStampRoute,
          platform.renames().empty() &&
              ListsOnly(platform.failures, shown, stamp::kErrorNoUnicodeTranslation),
          input);
    return;
  }
  if (read.status != stamp::PatternStatus::kOk) {
    Check(kStampRoute, platform.settingsProblems == 1 && platform.renames().empty(), input);
    return;
  }
  const Verdict verdict = GuardOf(
      path, stamp::InsertStamp(path, input.folder, stamp::WriteDate(kStampTime, read.pattern)));
  Check(kStampRoute,
        platform.settingsProblems == 0 && platform.renames().size() == (verdict.asked ? 1u : 0u),
        input);
  if (!verdict.asked) return;
  Check(kStampRoute,
        platform.renames()[0].from == path && platform.renames()[0].to == verdict.target, input);
  if (IsItemName(stamp::NameOf(path)) && !Holds(stamp::NameOf(path), u"[]") &&
      !Holds(read.pattern, u"[]")) {
    Check(kStampRoute, Trimmed(stamp::StripPath(verdict.target)) == Trimmed(path), input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Input input;
  input.folder = (data[0] & 1) != 0;
  input.renameFails = (data[0] & 2) != 0;
  Text text;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  if (const std::size_t nul = text.find(u'\0'); nul != Text::npos) {
    input.path = text.substr(0, nul);
    input.stampText = text.substr(nul + 1);
  } else {
    input.path = text;
    input.stampText = u"20030314164208";
  }
  const TextView path = input.path;
  const TextView name = stamp::NameOf(path);
  const TextView folder = FolderOf(path);

  const Text stamped = stamp::InsertStamp(path, input.folder, input.stampText);
  if (!Holds(name, u"[]") && !Holds(input.stampText, u"[]\\")) {
    Check(kStripsBack,
          stamp::StripPath(stamped) == path && stamp::CarriesStamp(stamp::NameOf(stamped)), input);
    if (IsItemName(name) && !Holds(input.stampText, u"/:")) {
      Check(kStampStaysInFolder, stamp::StaysInFolder(path, stamped), input);
    }
  }

  const Text stripped = stamp::StripPath(path);
  if (stamp::CarriesStamp(name)) {
    const bool keepsFolder = stripped.starts_with(folder) &&
                             stamp::NameOf(stripped).size() == stripped.size() - folder.size();
    Check(kStripInName, keepsFolder, input);
    if (IsItemName(name)) {
      const TextView left = stamp::NameOf(stripped);
      const bool refusable = left.empty() || left == u"." || left == u"..";
      Check(kStripInName, stamp::StaysInFolder(path, stripped) == !refusable, input);
    }
  }

  CheckGuard(input, path, stamped);
  CheckGuard(input, path, stripped);
  CheckGuard(input, path, input.stampText);
  CheckTakenPath(input);
  CheckCanonicalPath(input);
  CheckRemovalRoute(input);
  CheckStampRoute(input);
  return 0;
}
