// The removal rule, its name check and Ombrast's routes over a recording platform.
#include "stamps/strip.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "window/removal_form.h"
#include "routes/removal_route.h"
#include "core/decimal.h"
#include "core/utf.h"

namespace stamp {
namespace {

TEST(StripPath, TakesOutTheLastStamp) {
  struct Case {
    const char16_t* path;
    const char16_t* stripped;
  } cases[] = {
      {u"C:\\docs\\report[2003／03／14_16：42：08].txt", u"C:\\docs\\report.txt"},
      {u"C:\\docs\\report[20030314164208].txt", u"C:\\docs\\report.txt"},
      {u"C:\\docs\\report[2003年03月14日16時42分08秒].txt", u"C:\\docs\\report.txt"},
      {u"C:\\docs\\README[2003-03-14-16-42-08]", u"C:\\docs\\README"},
      {u"C:\\data\\photos[2003-03-14-16-42-08]", u"C:\\data\\photos"},
      {u"C:\\docs\\report[2003／03／14_16：42：08][2003／03／18_09：00：00].txt",
       u"C:\\docs\\report[2003／03／14_16：42：08].txt"},
      {u"C:\\docs\\draft[old] notes[20030314164208].txt", u"C:\\docs\\draft[old] notes.txt"},
      {u"C:\\docs\\a[1]b]c.txt", u"C:\\docs\\ac.txt"},
      {u"C:\\old[2001]\\notes[20030314164208].txt", u"C:\\old[2001]\\notes.txt"},
      {u"C:\\docs\\［x］[1].txt", u"C:\\docs\\［x］.txt"},  // full-width brackets are text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripPath(c.path), c.stripped) << testing::PrintToString(Text(c.path));
  }
}

TEST(CarriesStamp, NeedsBothBracketsInOrder) {
  for (const char16_t* name : {u"a[1].txt", u"[1]", u"x[]", u"a[1]b]c.txt", u"[a][b]"}) {
    EXPECT_TRUE(CarriesStamp(name)) << testing::PrintToString(Text(name));
  }
  for (const char16_t* name :
       {u"notes.txt", u"notes[draft.txt", u"notes]draft.txt", u"a]b[c.txt", u"［1］.txt", u""}) {
    EXPECT_FALSE(CarriesStamp(name)) << testing::PrintToString(Text(name));
  }
}

TEST(OmbrastLayout, AtNinetySixDpi) {
  const WindowLayout layout = OmbrastLayout();
  EXPECT_EQ(TwipsToPixels(layout.clientWidth, 96), 312);
  EXPECT_EQ(TwipsToPixels(layout.clientHeight, 96), 215);
  ASSERT_EQ(layout.controls.size(), 1u);
  const PixelRect r = ToPixels(layout.controls[0], 96);
  EXPECT_EQ((std::array{r.left, r.top, r.width, r.height}), (std::array{16, 8, 281, 193}));
}

Text CodeName(std::uint32_t code) {
  switch (code) {
    case kReasonNoDate:
      return u"no date";
    case kReasonDeviceName:
      return u"device";
    default:
      return Decimal(code);
  }
}

class FakeRemoval final : public RemovalPlatform {
 public:
  std::map<Text, Text> longNames;
  std::map<Text, std::uint32_t> longNameErrors;
  std::map<Text, std::uint32_t> refuse;
  std::set<Text> taken;  // names the rename finds taken
  // The window is closed while this path is renamed.
  Text closeAt;
  BatchProgress* progress = nullptr;
  std::vector<std::string> log;
  // Each list of items the platform was handed ahead, with the number of operations before it.
  std::vector<std::pair<std::vector<Text>, std::size_t>> ahead;

  void Snapshot(BatchPaths items) override {
    ahead.emplace_back(std::vector<Text>(items.begin(), items.end()), log.size());
  }
  Read<ItemId> IdentityOf(TextView path) override {
    log.push_back("identity " + ToUtf8(path));
    return {2, {}};
  }
  Text LongName(TextView path, std::uint32_t& error) override {
    log.push_back("long " + ToUtf8(path));
    if (const auto failed = longNameErrors.find(Text(path)); failed != longNameErrors.end()) {
      error = failed->second;
    }
    const auto it = longNames.find(Text(path));
    return it == longNames.end() ? Text(path) : it->second;
  }
  std::uint32_t Rename(TextView from, TextView to) override {
    log.push_back("rename " + ToUtf8(from) + " -> " + ToUtf8(to));
    if (progress && from == closeAt) progress->stop = true;
    if (taken.contains(Text(to))) return 183;
    const auto it = refuse.find(Text(from));
    return it == refuse.end() ? 0 : it->second;
  }
  void ShowNoStamp(TextView name) override { log.push_back("no date: " + ToUtf8(name)); }
  void ShowFailures(const FailureList& failures) override {
    std::string line = "failures " + std::to_string(failures.count()) + ":";
    for (const Failure& f : failures.listed())
      line += " " + ToUtf8(f.path) + " (" + ToUtf8(CodeName(f.code)) + ")";
    if (failures.leftByClose()) line += " left " + std::to_string(failures.leftByClose());
    log.push_back(line);
  }
};

using Log = std::vector<std::string>;

// As the window does once a drop's batch is done: its failures in one report.
void Drop(FakeRemoval& p, const std::vector<TextView>& paths, BatchProgress* progress = nullptr) {
  const Batch batch = RunRemovalDrop(p, paths, progress);
  if (!batch.failures.empty()) p.ShowFailures(batch.failures);
}

TEST(RemovalCommandLine, ChecksTheLongNameShowsTheFirstWithoutAStampAndListsTheRest) {
  FakeRemoval p;
  p.longNames[u"C:\\DOCS\\NOTES~1.TXT"] = u"C:\\docs\\notes (old).txt";
  p.longNames[u"C:\\DOCS\\REPORT~1.TXT"] = u"C:\\docs\\report[20030314164208].txt";
  // A short name whose long form the system cannot give is a failure with its reason, neither
  // reported as lacking a stamp under its short name nor renamed.
  p.longNameErrors[u"C:\\SECRET\\REPORT~2.TXT"] = 5;
  const StartResult end = RunRemovalCommandLine(
      p, {u"C:\\DOCS\\REPORT~1.TXT", u"C:\\DOCS\\NOTES~1.TXT", u"C:\\SECRET\\REPORT~2.TXT",
          u"C:\\old[2001]\\notes.txt", u"C:\\d\\a[1].txt", u"Z:/data/b.txt"});
  EXPECT_FALSE(end.showWindow);
  EXPECT_NE(end.exitCode, 0);
  EXPECT_EQ(p.log,
            (Log{
                // Every path's long form before the first rename.
                "long C:\\DOCS\\REPORT~1.TXT",
                "long C:\\DOCS\\NOTES~1.TXT",
                "long C:\\SECRET\\REPORT~2.TXT",
                "long C:\\old[2001]\\notes.txt",
                "long C:\\d\\a[1].txt",
                "long Z:\\data\\b.txt",
                "rename C:\\docs\\report[20030314164208].txt -> C:\\docs\\report.txt",
                "no date: notes (old).txt",
                "rename C:\\d\\a[1].txt -> C:\\d\\a.txt",
                "failures 4: C:\\docs\\notes (old).txt (no date) C:\\SECRET\\REPORT~2.TXT (5) "
                "C:\\old[2001]\\notes.txt (no date) "
                "Z:\\data\\b.txt (no date)",
            }));
}

TEST(RemovalCommandLine, EndsWithZeroOnlyWhenEveryPathWasStripped) {
  FakeRemoval p;
  EXPECT_EQ(RunRemovalCommandLine(p, {u"C:\\a[1].txt", u"C:\\b[2]"}).exitCode, 0);
  EXPECT_EQ(RunRemovalCommandLine(p, {u"C:\\a.txt"}).exitCode, 1);
  const std::size_t logged = p.log.size();
  const StartResult empty = RunRemovalCommandLine(p, {});
  EXPECT_TRUE(empty.showWindow);
  EXPECT_EQ(p.log.size(), logged);
}

TEST(RemovalDrop, AFailedRenameIsReportedOnceTheBatchEnds) {
  FakeRemoval p;
  p.refuse[u"C:\\d\\b[1].txt"] = 183;
  Drop(p, {u"C:\\d\\a[1].txt", u"C:\\d\\b[1].txt", u"C:\\d\\[1]", u"C:\\d\\c[1].txt"});
  EXPECT_EQ(p.log, (Log{
                       "rename C:\\d\\a[1].txt -> C:\\d\\a.txt",
                       "rename C:\\d\\b[1].txt -> C:\\d\\b.txt",
                       "rename C:\\d\\c[1].txt -> C:\\d\\c.txt",
                       "failures 2: C:\\d\\b[1].txt (183) C:\\d\\[1] (123)",
                   }));
}

// The rename may take what the platform read of the items before the first of them.
TEST(RemovalDrop, ThePlatformIsHandedTheItemsBeforeTheFirstRename) {
  FakeRemoval p;
  Drop(p, {u"C:\\old[x]", u"C:\\old[x]\\b[y].txt"});
  ASSERT_EQ(p.ahead.size(), 2u);
  EXPECT_EQ(p.ahead.front().first, (std::vector<Text>{u"C:\\old[x]", u"C:\\old[x]\\b[y].txt"}));
  EXPECT_EQ(p.ahead.front().second, 0u);
  EXPECT_EQ(p.ahead.back(), (std::pair<std::vector<Text>, std::size_t>{{}, 2}));
  EXPECT_EQ(p.log.size(), 2u);
}

TEST(RemovalDrop, AStopFinishesThePathInHandAndCountsTheRestAsLeftByTheClose) {
  FakeRemoval p;
  BatchProgress progress;
  p.progress = &progress;
  p.closeAt = u"C:\\d\\a[1].txt";
  p.refuse[u"C:\\d\\a[1].txt"] = 32;
  Drop(p, {u"C:\\d\\a[1].txt", u"C:\\d\\b[1].txt", u"C:\\d\\c"}, &progress);
  EXPECT_EQ(p.log, (Log{
                       "rename C:\\d\\a[1].txt -> C:\\d\\a.txt",
                       "failures 1: C:\\d\\a[1].txt (32) left 2",
                   }));
  EXPECT_EQ(progress.done, 1u);
}

// What each dropped path is taken as, and the name the rename is asked for.
TEST(RemovalDrop, PathsAreTakenAsWindowsTakesThemAndNewNamesAsItTrimsThem) {
  FakeRemoval p;
  p.longNames[u"C:\\docs\\REPORT~1.TXT"] = u"C:\\docs\\report 2003[1].txt";
  p.taken.insert(u"C:\\d\\taken");
  Drop(p, {
              u"C:\\d\\Invoice [paid]",
              u"C:\\d\\v2.[beta]",
              u"C:\\d\\taken .[x]",  // trimmed, the name is taken
              u"C:\\d\\. [x]",       // trimmed, nothing is left
              u"C:\\d\\nul[x].txt",
              u"C:\\d\\CON [x]",
              u"Z:/data/a[1].txt",
              u"C:\\x\\photos[1]\\",
              u"C:\\x\\film[2]\\\\",
              u"C:\\docs\\REPORT~1.TXT",
              u"C:\\d\\\uFFFDf\uFFFD[1].txt",
          });
  EXPECT_EQ(p.log, (Log{
                       "long C:\\docs\\REPORT~1.TXT",  // before the first rename
                       "rename C:\\d\\Invoice [paid] -> C:\\d\\Invoice",
                       "rename C:\\d\\v2.[beta] -> C:\\d\\v2",
                       "rename C:\\d\\taken .[x] -> C:\\d\\taken",
                       "rename Z:\\data\\a[1].txt -> Z:\\data\\a.txt",
                       "rename C:\\x\\photos[1] -> C:\\x\\photos",
                       "rename C:\\x\\film[2] -> C:\\x\\film",
                       "rename C:\\docs\\report 2003[1].txt -> C:\\docs\\report 2003.txt",
                       "failures 5: C:\\d\\taken .[x] (183) C:\\d\\. [x] (123) "
                       "C:\\d\\nul[x].txt (device) C:\\d\\CON [x] (device) "
                       "C:\\d\\\uFFFDf\uFFFD[1].txt (1113)",
                   }));
}

TEST(RemovalDrop, NamesWithoutAStampShowOneBoxAndTheRestAreReported) {
  FakeRemoval p;
  Drop(p, {u"C:\\d\\a.txt", u"C:\\d\\b.txt", u"C:/d/c.txt"});
  EXPECT_EQ(p.log, (Log{
                       "no date: a.txt",
                       "failures 3: C:\\d\\a.txt (no date) C:\\d\\b.txt (no date) "
                       "C:\\d\\c.txt (no date)",
                   }));
  p.log.clear();
  Drop(p, {u"Z:/data/notes.txt"});  // a batch of one: its box, titled with the name
  EXPECT_EQ(p.log, (Log{"no date: notes.txt"}));
}

}  // namespace
}  // namespace stamp
