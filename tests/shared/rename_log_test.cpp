// The log of a batch's renames gives them back exactly, the last first, and a batch taken back
// twice bears the names it gave.
#include "shared/rename_log.h"

#include <gtest/gtest.h>

#include "fake_files.h"
#include "shared/batch.h"
#include "shared/utf.h"

namespace stamp {
namespace {

TEST(RenameLog, GivesEachRenameBackTheLastFirst) {
  const std::vector<std::pair<Text, Text>> renames = {
      {u"C:\\d\\report.txt", u"C:\\d\\report[20030314164208].txt"},
      {u"C:\\d\\notes.txt", u"C:\\d\\notes[20030314164208].txt"},  // the same stamp again
      {u"C:\\d\\abc.", u"C:\\d\\abc[20030314164208]"},             // a name the system trims
      {u"C:\\e\\a[1].txt", u"C:\\e\\a.txt"},                       // a stamp taken out
      {u"C:\\e\\photos", u"C:\\e\\photos[2003]"},
      {u"C:\\e\\same", u"C:\\e\\same"},
      {u"\\\\server\\share\\x\\aa", u"\\\\server\\share\\x\\a"},
      {u"C:\\d\\" + Text(255, u'n'), u"C:\\d\\" + Text(200, u'n') + u"[1]"},
  };
  RenameLog log;
  for (const auto& [from, to] : renames) log.Add(from, to);
  EXPECT_EQ(log.size(), renames.size());
  std::vector<std::pair<Text, Text>> back;
  log.TakeBackInTurn([&](TextView from, TextView to) { back.emplace_back(Text(from), Text(to)); });
  ASSERT_EQ(back.size(), renames.size());
  for (std::size_t i = 0; i < renames.size(); ++i) {
    const auto& rename = renames[renames.size() - 1 - i];
    EXPECT_EQ(back[i].first, rename.second) << ToUtf8(rename.first);
    EXPECT_EQ(back[i].second, rename.first) << ToUtf8(rename.first);
  }
}

class FilesRenamer final : public Renamer {
 public:
  explicit FilesRenamer(FakeFiles& fake) : files(fake) {}
  std::uint32_t Rename(TextView from, TextView to) override { return files.Rename(from, to); }
  FakeFiles& files;
};

// Taken back, a batch's names come back where the items still bear them and their old names are
// free; what someone changed meanwhile is reported by its present path and left alone. Taken
// back again, the names the batch gave return.
TEST(TakeBack, RestoresWhatItCanReportsTheRestAndTogglesBack) {
  const DateTime time{2003, 3, 14, 16, 42, 8};
  FakeFiles files;
  for (const Text path : {u"C:\\x\\a[1].txt", u"C:\\x\\b[1].txt", u"C:\\x\\c[1].txt"}) {
    files.Add(path, false, time);
  }
  files.Add(u"C:\\x\\album[1]", true, time);
  files.Add(u"C:\\x\\album[1]\\t[1].txt", false, time);
  FilesRenamer renamer(files);
  RenameLog batch;
  // A batch that renamed the folder's content, then the folder.
  for (const auto& [from, to] :
       std::vector<std::pair<Text, Text>>{{u"C:\\x\\a[1].txt", u"C:\\x\\a.txt"},
                                          {u"C:\\x\\b[1].txt", u"C:\\x\\b.txt"},
                                          {u"C:\\x\\c[1].txt", u"C:\\x\\c.txt"},
                                          {u"C:\\x\\album[1]\\t[1].txt", u"C:\\x\\album[1]\\t.txt"},
                                          {u"C:\\x\\album[1]", u"C:\\x\\album"}}) {
    ASSERT_EQ(files.Rename(from, to), 0u);
    batch.Add(from, to);
  }
  // Meanwhile: b.txt renamed by someone else, and c[1].txt taken by a new file.
  ASSERT_EQ(files.Rename(u"C:\\x\\b.txt", u"C:\\x\\mine.txt"), 0u);
  files.Add(u"C:\\x\\c[1].txt", false, time);

  Batch report;
  RenameLog takenBack;
  TakeBack(batch, renamer, nullptr, report, takenBack);
  EXPECT_EQ(files.Paths(),
            (std::vector<Text>{u"C:\\x\\a[1].txt", u"C:\\x\\album[1]", u"C:\\x\\album[1]\\t[1].txt",
                               u"C:\\x\\c.txt", u"C:\\x\\c[1].txt", u"C:\\x\\mine.txt"}));
  ASSERT_EQ(report.failures.count(), 2u);
  EXPECT_EQ(report.failures.listed()[0].path, u"C:\\x\\c.txt");
  EXPECT_EQ(report.failures.listed()[0].code, kErrorAlreadyExists);
  EXPECT_EQ(report.failures.listed()[1].path, u"C:\\x\\b.txt");
  EXPECT_EQ(takenBack.size(), 3u);

  Batch again;
  RenameLog redone;
  TakeBack(takenBack, renamer, nullptr, again, redone);
  EXPECT_TRUE(again.failures.empty());
  EXPECT_EQ(files.Paths(),
            (std::vector<Text>{u"C:\\x\\a.txt", u"C:\\x\\album", u"C:\\x\\album\\t.txt",
                               u"C:\\x\\c.txt", u"C:\\x\\c[1].txt", u"C:\\x\\mine.txt"}));
  EXPECT_EQ(redone.size(), 3u);
}

// Taking back stops between two renames when asked to; the rest are counted as left.
TEST(TakeBack, AStopLeavesTheRestAndCountsThem) {
  FakeFiles files;
  RenameLog log;
  for (const Text name : {u"a", u"b", u"c"}) {
    files.Add(u"C:\\x\\" + name + u"[1]", false, {});
    log.Add(u"C:\\x\\" + name, u"C:\\x\\" + name + u"[1]");
  }
  FilesRenamer renamer(files);
  BatchProgress progress;
  progress.stop = true;
  Batch batch;
  RenameLog done;
  TakeBack(log, renamer, &progress, batch, done);
  EXPECT_EQ(batch.failures.leftByClose(), 3u);
  EXPECT_TRUE(done.empty());
}

}  // namespace
}  // namespace stamp
