// A path is the item it names: each item once whatever its spelling, a name's own case kept, a
// folder seen holding its content in every script, no relative path from a drop, and the
// program's own files left alone; on every route, over a file system that folds case by a rule
// of its own.
#include "core/batch_items.h"

#include <gtest/gtest.h>

#include "drop_block.h"
#include "fake_files.h"
#include "core/path_lines.h"
#include "core/reversal.h"
#include "core/utf.h"

namespace stamp {
namespace {

enum Route : unsigned {
  kCommandLine = 1,
  kDrop = 2,
  kPastedText = 4,   // one path a line, as PathLines reads it
  kPastedBlock = 8,  // a drop's block on the clipboard
  kEveryRoute = 15,
};

constexpr DateTime kFolderTime{2003, 3, 14, 16, 42, 8}, kFileTime{2004, 4, 1, 9, 0, 0};
using Listed = std::vector<std::pair<Text, std::uint32_t>>;

struct Case {
  const char* what;
  bool removal;
  unsigned routes;
  std::vector<Text> folders, files;               // below C:\x
  std::vector<std::pair<Text, Text>> shortNames;  // below C:\x
  std::vector<Text> given;                        // as the route gives them
  std::vector<Text> after;                        // below C:\x, the tree after the batch
  Listed listed;
};

Text InX(const Text& path) { return u"C:\\x\\" + path; }

struct Outcome {
  std::vector<Text> tree, takenBack;
  Listed listed;
  int exitCode = 0;
};

Outcome RunOver(const Case& c, Route route) {
  FakeFiles files;
  // Z:\c is another drive letter for C:, as Wine's Z: is for its C: drive.
  files.AddAlias(u"Z:\\c", u"C:");
  files.Add(u"C:\\x", true, kFolderTime);
  for (const Text& path : c.folders) files.Add(InX(path), true, kFolderTime);
  for (const Text& path : c.files) files.Add(InX(path), false, kFileTime);
  for (const auto& [shortPath, longPath] : c.shortNames) {
    files.AddShortName(InX(shortPath), InX(longPath));
  }
  std::vector<Text> given = c.given;
  if (route == kPastedText) {
    Text text;
    for (const Text& path : c.given) text += path + u"\r\n";
    given = PathLines(text);
    EXPECT_EQ(given.size(), c.given.size());
  }
  const std::vector<TextView> views(given.begin(), given.end());
  // A drop's paths come in place from its block, as its reader gives them.
  const DropBlock block(given);
  const BatchPaths paths = route == kDrop ? block.paths() : BatchPaths(views);
  const PathSource source = route == kDrop ? PathSource::kDrop : PathSource::kPaste;
  const std::vector<Text> own = {u"C:\\x\\prog\\Dovrel.exe", u"C:\\x\\prog\\hidukekeisiki"};
  FilesStamping stamping(files);
  FilesRemoval removal(files);
  stamping.own = removal.own = own;
  Outcome outcome;
  FailureList failures;
  RenameLog log;
  if (route == kCommandLine) {
    outcome.exitCode = c.removal ? RunRemovalCommandLine(removal, given).exitCode
                                 : RunCommandLine(stamping, given).exitCode;
    failures = c.removal ? removal.reported : stamping.reported;
  } else {
    failures = (c.removal ? RunRemovalDrop(removal, paths, nullptr, &log, source)
                          : RunDrop(stamping, paths, nullptr, &log, source))
                   .failures;
  }
  outcome.tree = files.Paths();
  for (const Failure& failure : failures.listed()) {
    outcome.listed.emplace_back(failure.path, failure.code);
  }
  TakeBackRecord record(std::move(log));
  Batch back;
  FilesReversal reversal(files);
  TakeBack(record, Reversal::kTakeBack, reversal, nullptr, back);
  EXPECT_TRUE(back.failures.empty());
  outcome.takenBack = files.Paths();
  return outcome;
}

TEST(BatchItems, APathIsTheItemItNames) {
  const Text kF = u"[20030314164208]", kT = u"[20040401090000].txt";
  const Case cases[] = {
      {"a name given in another case keeps its own",
       false,
       kEveryRoute,
       {},
       {u"case.txt"},
       {},
       {InX(u"CASE.TXT")},
       {u"case" + kT},
       {}},
      {"removal: a name given in another case keeps its own, taken back too",
       true,
       kEveryRoute,
       {u"fo"},
       {u"fo\\x[1].txt"},
       {},
       {InX(u"FO\\X[1].TXT")},
       {u"fo", u"fo\\x.txt"},
       {}},
      {"a folder holds its content in every script, in either order",
       false,
       kEveryRoute,
       {u"łódź", u"śląsk", u"žižkov", u"ősz", u"ǆȁƀ", u"աբգ", u"ⴀⴁ", u"ანი"},
       {u"łódź\\a.txt", u"śląsk\\a.txt", u"žižkov\\a.txt", u"ősz\\a.txt", u"ǆȁƀ\\a.txt",
        u"աբգ\\a.txt", u"ⴀⴁ\\a.txt", u"ანი\\a.txt"},
       {},
       {InX(u"ŁÓDŹ\\a.txt"), InX(u"łódź"), InX(u"ŚLĄSK\\a.txt"), InX(u"śląsk"), InX(u"žižkov"),
        InX(u"ŽIŽKOV\\a.txt"), InX(u"ősz"), InX(u"ŐSZ\\a.txt"), InX(u"ǄȀɃ\\a.txt"), InX(u"ǆȁƀ"),
        InX(u"աբգ"), InX(u"ԱԲԳ\\a.txt"), InX(u"ႠႡ\\a.txt"), InX(u"ⴀⴁ"), InX(u"ანი"),
        InX(u"ᲐᲜᲘ\\a.txt")},
       {u"łódź" + kF, u"łódź" + kF + u"\\a" + kT, u"śląsk" + kF, u"śląsk" + kF + u"\\a" + kT,
        u"žižkov" + kF, u"žižkov" + kF + u"\\a" + kT, u"ősz" + kF, u"ősz" + kF + u"\\a" + kT,
        u"ǆȁƀ" + kF, u"ǆȁƀ" + kF + u"\\a" + kT, u"աբգ" + kF, u"աբգ" + kF + u"\\a" + kT, u"ⴀⴁ" + kF,
        u"ⴀⴁ" + kF + u"\\a" + kT, u"ანი" + kF, u"ანი" + kF + u"\\a" + kT},
       {}},
      {"a folder given twice",
       false,
       kEveryRoute,
       {u"D"},
       {u"D\\a.txt"},
       {},
       {InX(u"D"), InX(u"D"), InX(u"D\\a.txt")},
       {u"D" + kF, u"D" + kF + u"\\a" + kT},
       {}},
      {"items given again in another case",
       false,
       kEveryRoute,
       {u"D"},
       {u"D\\a.txt"},
       {},
       {InX(u"D\\a.txt"), InX(u"D"), InX(u"d"), InX(u"d\\A.TXT")},
       {u"D" + kF, u"D" + kF + u"\\a" + kT},
       {}},
      {"a folder by its short name beside its content by the long one",
       false,
       kEveryRoute,
       {u"long folder"},
       {u"long folder\\a.txt"},
       {{u"LONGFO~1", u"long folder"}},
       {InX(u"LONGFO~1"), InX(u"long folder\\a.txt"), InX(u"long folder")},
       {u"long folder" + kF, u"long folder" + kF + u"\\a" + kT},
       {}},
      {"pasted steps and doubled separators",
       false,
       kPastedText,
       {u"D"},
       {u"D\\a.txt"},
       {},
       {InX(u"y\\..\\D"), InX(u"D\\\\a.txt"), InX(u".\\D\\")},
       {u"D" + kF, u"D" + kF + u"\\a" + kT},
       {}},
      {"relative paths of a block",
       true,
       kDrop | kPastedBlock,
       {},
       {u"ok[1].txt"},
       {},
       {u"a[1].txt", u"..\\up[1].txt", u"sub\\b[2].txt", u"\\root[1].txt", u"C:c[1].txt",
        InX(u"ok[1].txt")},
       {u"ok.txt"},
       {{u"a[1].txt", kReasonNotFullPath},
        {u"..\\up[1].txt", kReasonNotFullPath},
        {u"sub\\b[2].txt", kReasonNotFullPath},
        {u"\\root[1].txt", kReasonNotFullPath},
        {u"C:c[1].txt", kReasonNotFullPath}}},
      {"the program's own files and the folders that hold them",
       false,
       kEveryRoute,
       {u"prog"},
       {u"prog\\Dovrel.exe", u"prog\\hidukekeisiki", u"prog\\Kestrin.exe", u"prog\\f0.txt"},
       {},
       {InX(u"prog\\Dovrel.exe"), InX(u"PROG\\HIDUKEKEISIKI"), InX(u"prog\\Kestrin.exe"),
        InX(u"prog\\f0.txt"), InX(u"prog"), u"C:\\x", InX(u"prog\\Dovrel.exe")},
       {u"prog", u"prog\\Dovrel.exe", u"prog\\Kestrin[20040401090000].exe", u"prog\\f0" + kT,
        u"prog\\hidukekeisiki"},
       {{InX(u"prog\\Dovrel.exe"), kReasonOwnFile},
        {InX(u"PROG\\HIDUKEKEISIKI"), kReasonOwnFile},
        {InX(u"prog"), kReasonOwnFile},
        {u"C:\\x", kReasonOwnFile}}},
      // A repeat of an own file, in any spelling, is merged into it and not listed again.
      {"the program's own files in every spelling and through another drive letter",
       false,
       kCommandLine | kDrop | kPastedBlock,
       {u"prog"},
       {u"prog\\Dovrel.exe", u"prog\\hidukekeisiki", u"prog\\f0.txt"},
       {},
       {u"\\\\?\\C:\\x\\prog\\Dovrel.exe", InX(u"prog\\.\\Dovrel.exe"),
        InX(u"prog\\nowhere\\..\\hidukekeisiki"), u"C:\\x\\\\prog", u"\\\\.\\c:\\x\\prog",
        u"Z:\\c\\x\\prog\\Dovrel.exe", u"Z:\\c\\x\\prog\\hidukekeisiki", u"Z:\\c\\x\\prog",
        u"Z:\\c\\x", u"\\\\?\\C:\\x\\prog\\f0.txt"},
       {u"prog", u"prog\\Dovrel.exe", u"prog\\f0" + kT, u"prog\\hidukekeisiki"},
       {{u"\\\\?\\C:\\x\\prog\\Dovrel.exe", kReasonOwnFile},
        {InX(u"prog\\nowhere\\..\\hidukekeisiki"), kReasonOwnFile},
        {u"C:\\x\\\\prog", kReasonOwnFile},
        {u"Z:\\c\\x\\prog\\Dovrel.exe", kReasonOwnFile},
        {u"Z:\\c\\x\\prog\\hidukekeisiki", kReasonOwnFile},
        {u"Z:\\c\\x\\prog", kReasonOwnFile},
        {u"Z:\\c\\x", kReasonOwnFile}}},
      {"one item in every spelling, and a folder so spelled beside its content",
       false,
       kCommandLine | kDrop | kPastedBlock,
       {u"d", u"fold"},
       {u"d\\a.txt", u"fold\\in.txt"},
       {},
       {InX(u"d\\a.txt"), u"\\\\?\\C:\\x\\d\\a.txt", InX(u"d\\.\\a.txt"), InX(u"d\\\\a.txt"),
        u"c:\\x\\e\\..\\d\\a.txt", u"Z:\\c\\x\\d\\a.txt", u"\\\\?\\C:\\x\\fold",
        InX(u"fold\\in.txt")},
       {u"d", u"d\\a" + kT, u"fold" + kF, u"fold" + kF + u"\\in" + kT},
       {}},
      {"a drive alone and a drive's root hold no file of the program's",
       false,
       kCommandLine,
       {u"prog"},
       {u"prog\\Dovrel.exe"},
       {},
       {u"C:", u"C:\\"},
       {u"prog", u"prog\\Dovrel.exe"},
       {{u"C:", 3}, {u"C:\\", 3}}},
      {"removal: a stamped folder given twice",
       true,
       kEveryRoute,
       {u"old[1]"},
       {u"old[1]\\b[2].txt"},
       {},
       {InX(u"old[1]"), InX(u"OLD[1]"), InX(u"old[1]\\b[2].txt")},
       {u"old", u"old\\b.txt"},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<Text> before = {u"C:\\x"}, after = {u"C:\\x"};
    for (const Text& path : c.folders) before.push_back(InX(path));
    for (const Text& path : c.files) before.push_back(InX(path));
    for (const Text& path : c.after) after.push_back(InX(path));
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    for (const Route route : {kCommandLine, kDrop, kPastedText, kPastedBlock}) {
      if ((c.routes & route) == 0) continue;
      SCOPED_TRACE(std::string(c.what) + ", route " + std::to_string(route));
      const Outcome outcome = RunOver(c, route);
      EXPECT_EQ(outcome.tree, after);
      EXPECT_EQ(outcome.listed, c.listed);
      // Repeats leave the exit code as it is; a path listed makes it 1.
      EXPECT_EQ(outcome.exitCode, route == kCommandLine && !c.listed.empty() ? 1 : 0);
      // A window's batch taken back gives every item the very name it had.
      EXPECT_EQ(outcome.takenBack, route == kCommandLine ? after : before);
    }
  }
}

}  // namespace
}  // namespace stamp
