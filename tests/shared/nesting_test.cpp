// A batch whose paths hold one another: the folders are found from the texts alone, and every
// order of the same paths ends in the same names, each item stamped with its own time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "routes/removal_route.h"
#include "core/nesting.h"
#include "core/utf.h"
#include "routes/stamp_route.h"
#include "fake_files.h"

namespace stamp {
namespace {

TEST(Nesting, FindsTheFoldersThatHoldOtherPathsOfTheBatch) {
  const std::vector<TextView> paths = {
      u"C:\\x\\album\\disc\\t.txt",  // 0: in 3, which is in 1
      u"C:\\x\\Album",               // 1: holds 3 and 0, whatever the case
      u"C:\\x\\album b",             // 2: a sibling whose name extends the folder's
      u"C:\\x\\ALBUM\\disc",         // 3
      u"C:\\x\\album.txt",           // 4
      u"C:\\x\\album b\\c.txt",      // 5: in 2
      u"C:\\y\\album\\d.txt",        // 6: same name, another folder
  };
  const Nesting nesting(paths);
  ASSERT_TRUE(nesting.any());
  const std::uint32_t none = Nesting::kNone;
  const std::vector<std::uint32_t> holders = {3, none, none, 1, none, 2, none};
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(ToUtf8(paths[i]));
    EXPECT_EQ(nesting.Holder(i), holders[i]);
    EXPECT_EQ(nesting.HoldsOthers(i), i == 1 || i == 2 || i == 3);
  }
  EXPECT_FALSE(Nesting(std::vector<TextView>{u"C:\\a", u"C:\\a.txt", u"C:\\ab\\c", u"C:\\"}).any());
}

enum class Kind { kStamp, kRemoval };

// Runs one program's route over the paths (below C:\x) in the given order; gives the tree after
// it and what was reported.
std::pair<std::vector<Text>, FailureList> RunOver(
    Kind kind, bool commandLine, const std::vector<std::pair<Text, DateTime>>& tree,
    const std::vector<Text>& order) {
  FakeFiles files;
  files.Add(u"C:\\x", true, {2001, 1, 1, 0, 0, 0});
  for (const auto& [path, time] : tree) {
    files.Add(u"C:\\x\\" + path, path.find(u".txt") == Text::npos, time);
  }
  std::vector<Text> given;
  for (const Text& path : order) given.push_back(u"C:\\x\\" + path);
  const std::vector<TextView> views(given.begin(), given.end());
  FailureList reported;
  if (kind == Kind::kStamp) {
    FilesStamping platform(files);
    if (commandLine) {
      EXPECT_EQ(RunCommandLine(platform, given).exitCode, 0);
      reported = platform.reported;
    } else {
      reported = RunDrop(platform, views).failures;
    }
  } else {
    FilesRemoval platform(files);
    if (commandLine) {
      EXPECT_EQ(RunRemovalCommandLine(platform, given).exitCode, 0);
      reported = platform.reported;
    } else {
      reported = RunRemovalDrop(platform, views).failures;
    }
  }
  return {files.Paths(), reported};
}

// Every order of a folder's paths and its contents', on both routes, ends with every item
// renamed, each with its own time (folder 2003, content 2004 and 2005), as the same names.
TEST(NestedBatch, EveryOrderRenamesEveryItemWithItsOwnTime) {
  constexpr DateTime k2003{2003, 3, 14, 16, 42, 8}, k2004{2004, 4, 1, 9, 0, 0},
      k2005{2005, 5, 2, 10, 0, 0};
  const struct {
    const char* what;
    Kind kind;
    std::vector<std::pair<Text, DateTime>> tree;  // below C:\x, the batch's items in one order
    std::vector<Text> renamed;                    // the tree after the batch
  } cases[] = {
      {"folder and content",
       Kind::kStamp,
       {{u"album", k2003}, {u"album\\a.txt", k2004}},
       {u"C:\\x", u"C:\\x\\album[20030314164208]",
        u"C:\\x\\album[20030314164208]\\a[20040401090000].txt"}},
      {"two levels",
       Kind::kStamp,
       {{u"album", k2003}, {u"album\\disc", k2004}, {u"album\\disc\\t.txt", k2005}},
       {u"C:\\x", u"C:\\x\\album[20030314164208]",
        u"C:\\x\\album[20030314164208]\\disc[20040401090000]",
        u"C:\\x\\album[20030314164208]\\disc[20040401090000]\\t[20050502100000].txt"}},
      {"removal, two levels",
       Kind::kRemoval,
       {{u"old[1]", k2003}, {u"old[1]\\cd[2]", k2004}, {u"old[1]\\cd[2]\\b[3].txt", k2005}},
       {u"C:\\x", u"C:\\x\\old", u"C:\\x\\old\\cd", u"C:\\x\\old\\cd\\b.txt"}},
  };
  for (const auto& c : cases) {
    std::vector<Text> order;
    for (const auto& item : c.tree) order.push_back(item.first);
    std::sort(order.begin(), order.end());
    do {
      for (const bool commandLine : {false, true}) {
        std::string trace = std::string(c.what) + (commandLine ? ", command line:" : ", drop:");
        for (const Text& path : order) trace += " " + ToUtf8(path);
        SCOPED_TRACE(trace);
        const auto [tree, reported] = RunOver(c.kind, commandLine, c.tree, order);
        EXPECT_EQ(tree, c.renamed);
        EXPECT_TRUE(reported.empty());
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// A path inside a folder renamed before it is reported as it was given, not under the name the
// batch gave the folder.
TEST(NestedBatch, AFollowedPathIsReportedAsItWasGiven) {
  const DateTime time{2003, 3, 14, 16, 42, 8};
  FakeFiles files;
  files.Add(u"C:\\x", true, time);
  files.Add(u"C:\\x\\album", true, time);
  files.Add(u"C:\\x\\album\\a.txt", false, time);
  files.Add(u"C:\\x\\album\\a[20030314164208].txt", false, time);  // the new name is taken
  FilesStamping platform(files);
  const Batch batch =
      RunDrop(platform, std::vector<TextView>{u"C:\\x\\album", u"C:\\x\\album\\a.txt"});
  ASSERT_EQ(batch.failures.count(), 1u);
  EXPECT_EQ(batch.failures.listed()[0].path, u"C:\\x\\album\\a.txt");
  EXPECT_EQ(batch.failures.listed()[0].code, kErrorAlreadyExists);
  EXPECT_NE(files.Find(u"C:\\x\\album[20030314164208]\\a.txt"), nullptr);
}

// An empty or blank argument names nothing: it is reported as such, never shown in a box with
// an empty title nor looked up.
TEST(Batch, AnEmptyOrBlankArgumentIsReportedAsNamingNothing) {
  FakeFiles files;
  FilesRemoval platform(files);
  EXPECT_EQ(RunRemovalCommandLine(platform, {u"", u"   "}).exitCode, 1);
  ASSERT_EQ(platform.reported.count(), 2u);
  for (const Failure& failure : platform.reported.listed()) {
    EXPECT_EQ(failure.code, kReasonNoPath);
  }
  EXPECT_EQ(platform.noStampBoxes, 0);
}

}  // namespace
}  // namespace stamp
