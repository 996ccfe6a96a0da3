// The log of a batch's renames gives them back exactly, the last first, and a batch taken back
// twice bears the names it gave.
#include "core/rename_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fake_files.h"
#include "core/batch.h"
#include "core/reversal.h"
#include "core/utf.h"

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
  // The renames, the last first, each as the pair that takes it back.
  std::vector<std::pair<Text, Text>> back;
  for (auto& [from, to] : log.InOrder()) back.emplace_back(std::move(to), std::move(from));
  std::reverse(back.begin(), back.end());
  ASSERT_EQ(back.size(), renames.size());
  for (std::size_t i = 0; i < renames.size(); ++i) {
    const auto& rename = renames[renames.size() - 1 - i];
    EXPECT_EQ(back[i].first, rename.second) << ToUtf8(rename.first);
    EXPECT_EQ(back[i].second, rename.first) << ToUtf8(rename.first);
  }
}

Text Digits(std::size_t n) {
  const std::string digits = std::to_string(n);
  return Text(digits.begin(), digits.end());
}

// A long batch's record, with and without the room its paths expect, and with a folder longer
// than most records: every rename and its item's identity come back exactly, the last first, the
// stamps changing from one run of renames to the next, the folders every 100 renames and the
// volumes every 700 (unknown ones among them), and names that share their start and their end
// with the name before, overlapping.
TEST(RenameLog, GivesALongBatchBackExactly) {
  std::vector<std::pair<Text, Text>> renames;
  std::vector<Text> given;
  const Text deep = u"C:\\" + Text(32700, u'd');
  for (std::size_t i = 0; i < 20000; ++i) {
    const Text n = Digits(i);
    const Text folder = i == 12345 ? deep : u"C:\\files\\d" + Digits(i / 100);
    const Text stamp = u"[2003031416" + Digits(1000 + i / 7) + u"]";
    if (i % 7 == 0) {
      const Text name = Text(i % 5, u'a') + n + Text(i % 4, u'a');
      renames.emplace_back(folder + u"\\" + name, folder + u"\\" + name + u"a" + stamp);
    } else if (i % 3 == 0) {
      renames.emplace_back(folder + u"\\f" + n + u".txt", folder + u"\\f" + n + stamp + u".txt");
    } else {
      renames.emplace_back(folder + u"\\f" + n + stamp, folder + u"\\f" + n);
    }
    given.push_back(renames.back().first);
  }
  const std::vector<TextView> paths(given.begin(), given.end());
  // File IDs a step apart, either way, and far apart (an NTFS ID's sequence number in its top
  // bits), and unknown ones.
  const auto Id = [](std::size_t i) {
    const std::uint64_t file = i % 13 == 0  ? 0
                               : i % 5 == 0 ? ~std::uint64_t{0} - i
                               : i % 2 == 0 ? std::uint64_t{i % 7} << 48 | i
                                            : 50000 - i;
    return ItemId{static_cast<std::uint32_t>(i / 700 % 3), file};
  };
  for (const bool reserved : {false, true}) {
    RenameLog log;
    if (reserved) log.Reserve(paths);
    for (std::size_t i = 0; i < renames.size(); ++i) {
      log.Add(renames[i].first, renames[i].second, Id(i));
    }
    log.Shrink();
    ASSERT_EQ(log.size(), renames.size());
    EXPECT_EQ(log.InOrder(), renames);
    const std::vector<ItemId> ids = log.Identities();
    ASSERT_EQ(ids.size(), renames.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < renames.size(); ++i) {
      if (!(ids[i] == Id(i))) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << (reserved ? "reserved" : "not reserved");
  }
}

class FilesRenamer final : public ReversalFiles {
 public:
  explicit FilesRenamer(FakeFiles& fake) : files(fake) {}
  Read<ItemId> IdentityOf(TextView path) override { return files.IdentityOf(path); }
  std::uint32_t Rename(TextView from, TextView to) override {
    if (held.contains(Text(from)) || held.contains(Text(NameOf(from)))) return kSharingViolation;
    return files.Rename(from, to);
  }
  static constexpr std::uint32_t kSharingViolation = 32;
  FakeFiles& files;
  std::set<Text> held;  // items another program holds open, by path or by name
};

using Renames = std::vector<std::pair<Text, Text>>;

// A batch over the fake files: each rename made and recorded, in turn.
TakeBackRecord Renamed(FakeFiles& files, const Renames& renames) {
  RenameLog log;
  for (const auto& [from, to] : renames) {
    EXPECT_EQ(files.Rename(from, to), 0u) << ToUtf8(from);
    log.Add(from, to, files.IdentityOf(to).value);
  }
  return TakeBackRecord(std::move(log));
}

std::vector<Text> Listed(const Batch& batch) {
  std::vector<Text> paths;
  for (const Failure& failure : batch.failures.listed()) paths.push_back(failure.path);
  return paths;
}

// Taken back, a batch's names come back where the items still bear them and their old names are
// free; what someone changed meanwhile is reported by its present path, in the batch's order,
// and left alone. Put back, exactly what was taken back bears the batch's names again.
TEST(TakeBack, RestoresWhatItCanReportsTheRestAndPutsBackWhatItTookBack) {
  const DateTime time{2003, 3, 14, 16, 42, 8};
  FakeFiles files;
  for (const Text path : {u"C:\\x\\a[1].txt", u"C:\\x\\b[1].txt", u"C:\\x\\c[1].txt"}) {
    files.Add(path, false, time);
  }
  files.Add(u"C:\\x\\album[1]", true, time);
  files.Add(u"C:\\x\\album[1]\\t[1].txt", false, time);
  FilesRenamer renamer(files);
  // A batch that renamed the folder's content, then the folder.
  TakeBackRecord record = Renamed(files, {{u"C:\\x\\a[1].txt", u"C:\\x\\a.txt"},
                                          {u"C:\\x\\b[1].txt", u"C:\\x\\b.txt"},
                                          {u"C:\\x\\c[1].txt", u"C:\\x\\c.txt"},
                                          {u"C:\\x\\album[1]\\t[1].txt", u"C:\\x\\album[1]\\t.txt"},
                                          {u"C:\\x\\album[1]", u"C:\\x\\album"}});
  // Meanwhile: b.txt renamed by someone else, and c[1].txt taken by a new file.
  ASSERT_EQ(files.Rename(u"C:\\x\\b.txt", u"C:\\x\\mine.txt"), 0u);
  files.Add(u"C:\\x\\c[1].txt", false, time);

  Batch report;
  TakeBack(record, Reversal::kTakeBack, renamer, nullptr, report);
  EXPECT_EQ(files.Paths(),
            (std::vector<Text>{u"C:\\x\\a[1].txt", u"C:\\x\\album[1]", u"C:\\x\\album[1]\\t[1].txt",
                               u"C:\\x\\c.txt", u"C:\\x\\c[1].txt", u"C:\\x\\mine.txt"}));
  EXPECT_EQ(Listed(report), (std::vector<Text>{u"C:\\x\\b.txt", u"C:\\x\\c.txt"}));
  EXPECT_EQ(report.failures.listed()[1].code, kErrorAlreadyExists);
  EXPECT_EQ(record.Count(Reversal::kPutBack), 3u);
  EXPECT_EQ(record.Count(Reversal::kTakeBack), 2u);

  Batch again;
  TakeBack(record, Reversal::kPutBack, renamer, nullptr, again);
  EXPECT_TRUE(again.failures.empty());
  EXPECT_EQ(files.Paths(),
            (std::vector<Text>{u"C:\\x\\a.txt", u"C:\\x\\album", u"C:\\x\\album\\t.txt",
                               u"C:\\x\\c.txt", u"C:\\x\\c[1].txt", u"C:\\x\\mine.txt"}));
  EXPECT_EQ(record.Count(Reversal::kTakeBack), 5u);
}

// A folder whose way back is taken (the user copied it under its old name) stays where the batch
// put it, and the items of the record inside it go back there, whichever of the two the batch
// renamed first: the copy is never touched, and the folder is listed by its present path.
TEST(TakeBack, ItemsFollowTheirFolderWhenItCannotGoBack) {
  const DateTime time{2003, 3, 14, 16, 42, 8};
  const Renames contentFirst = {{u"C:\\x\\album\\a.txt", u"C:\\x\\album\\a[1].txt"},
                                {u"C:\\x\\album", u"C:\\x\\album[1]"}};
  const Renames folderFirst = {{u"C:\\x\\album", u"C:\\x\\album[1]"},
                               {u"C:\\x\\album[1]\\a.txt", u"C:\\x\\album[1]\\a[1].txt"}};
  for (const Renames& batch : {contentFirst, folderFirst}) {
    FakeFiles files;
    files.Add(u"C:\\x\\album", true, time);
    files.Add(u"C:\\x\\album\\a.txt", false, time);
    TakeBackRecord record = Renamed(files, batch);
    // The user's copy, under the folder's old name.
    files.Add(u"C:\\x\\album", true, time);
    files.Add(u"C:\\x\\album\\a[1].txt", false, time);
    FilesRenamer renamer(files);

    Batch report;
    TakeBack(record, Reversal::kTakeBack, renamer, nullptr, report);
    EXPECT_EQ(files.Paths(),
              (std::vector<Text>{u"C:\\x\\album", u"C:\\x\\album[1]", u"C:\\x\\album[1]\\a.txt",
                                 u"C:\\x\\album\\a[1].txt"}));
    EXPECT_EQ(Listed(report), (std::vector<Text>{u"C:\\x\\album[1]"}));

    // The copy gone, a second take-back retries the folder alone; a put-back then renames both
    // where they are.
    ASSERT_EQ(files.Rename(u"C:\\x\\album", u"C:\\y"), 0u);
    EXPECT_EQ(record.Count(Reversal::kTakeBack), 1u);
    Batch retry;
    TakeBack(record, Reversal::kTakeBack, renamer, nullptr, retry);
    EXPECT_TRUE(retry.failures.empty());
    EXPECT_EQ(files.Paths(), (std::vector<Text>{u"C:\\x\\album", u"C:\\x\\album\\a.txt", u"C:\\y",
                                                u"C:\\y\\a[1].txt"}));
    Batch putBack;
    TakeBack(record, Reversal::kPutBack, renamer, nullptr, putBack);
    EXPECT_TRUE(putBack.failures.empty());
    EXPECT_EQ(files.Paths(), (std::vector<Text>{u"C:\\x\\album[1]", u"C:\\x\\album[1]\\a[1].txt",
                                                u"C:\\y", u"C:\\y\\a[1].txt"}));
  }
}

// A folder, a folder inside it and a file inside that, renamed in every order as a batch renames
// them (each under the names the batch has given its folders so far): taken back, every name is
// as before; put back, every name is as the batch left it. With the inner folder's way back
// blocked, the file goes back inside it where it stands, and the outer folder goes back.
TEST(TakeBack, ANestedBatchInAnyOrderComesBackAndGoesAgain) {
  const std::vector<Text> original = {u"C:\\x\\album", u"C:\\x\\album\\disc",
                                      u"C:\\x\\album\\disc\\t.txt"};
  std::vector<std::size_t> order = {0, 1, 2};
  do {
    FakeFiles files;
    files.Add(original[0], true, {});
    files.Add(original[1], true, {});
    files.Add(original[2], false, {});
    std::vector<Text> where = original;
    Renames renames;
    for (const std::size_t i : order) {
      const Text from = where[i];
      const Text to = from + u"[1]";
      renames.emplace_back(from, to);
      for (Text& other : where) {
        if (other.starts_with(from + u"\\")) other = to + other.substr(from.size());
      }
      where[i] = to;
    }
    TakeBackRecord record = Renamed(files, renames);
    const std::vector<Text> done = files.Paths();
    FilesRenamer renamer(files);
    Batch back;
    TakeBack(record, Reversal::kTakeBack, renamer, nullptr, back);
    EXPECT_TRUE(back.failures.empty()) << order[0] << order[1] << order[2];
    EXPECT_EQ(files.Paths(), original) << order[0] << order[1] << order[2];
    Batch again;
    TakeBack(record, Reversal::kPutBack, renamer, nullptr, again);
    EXPECT_TRUE(again.failures.empty());
    EXPECT_EQ(files.Paths(), done) << order[0] << order[1] << order[2];

    renamer.held.insert(u"disc[1]");
    Batch blocked;
    TakeBack(record, Reversal::kTakeBack, renamer, nullptr, blocked);
    EXPECT_EQ(Listed(blocked), std::vector<Text>{u"C:\\x\\album\\disc[1]"});
    EXPECT_EQ(files.Paths(), (std::vector<Text>{u"C:\\x\\album", u"C:\\x\\album\\disc[1]",
                                                u"C:\\x\\album\\disc[1]\\t.txt"}))
        << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
}

// A file held open elsewhere cannot go back; released, the next take-back renames it alone, and
// a put-back after a take-back in part renames back exactly what was taken back.
TEST(TakeBack, RetriesExactlyWhatFailedAndPutsBackExactlyWhatWasTakenBack) {
  FakeFiles files;
  files.Add(u"C:\\x\\a.txt", false, {});
  files.Add(u"C:\\x\\b.txt", false, {});
  TakeBackRecord record = Renamed(
      files, {{u"C:\\x\\a.txt", u"C:\\x\\a[1].txt"}, {u"C:\\x\\b.txt", u"C:\\x\\b[1].txt"}});
  FilesRenamer renamer(files);
  renamer.held.insert(u"C:\\x\\b[1].txt");
  Batch first;
  TakeBack(record, Reversal::kTakeBack, renamer, nullptr, first);
  ASSERT_EQ(Listed(first), (std::vector<Text>{u"C:\\x\\b[1].txt"}));
  EXPECT_EQ(first.failures.listed()[0].code, FilesRenamer::kSharingViolation);
  EXPECT_EQ(files.Paths(), (std::vector<Text>{u"C:\\x\\a.txt", u"C:\\x\\b[1].txt"}));
  EXPECT_TRUE(record.Retries(Reversal::kTakeBack));

  // Put back now: a alone.
  TakeBackRecord copy = record;
  Batch putBack;
  TakeBack(copy, Reversal::kPutBack, renamer, nullptr, putBack);
  EXPECT_TRUE(putBack.failures.empty());
  EXPECT_EQ(files.Paths(), (std::vector<Text>{u"C:\\x\\a[1].txt", u"C:\\x\\b[1].txt"}));
  ASSERT_EQ(files.Rename(u"C:\\x\\a[1].txt", u"C:\\x\\a.txt"), 0u);

  // Or released and retried: b alone.
  renamer.held.clear();
  Batch retry;
  TakeBack(record, Reversal::kTakeBack, renamer, nullptr, retry);
  EXPECT_TRUE(retry.failures.empty());
  EXPECT_EQ(files.Paths(), (std::vector<Text>{u"C:\\x\\a.txt", u"C:\\x\\b.txt"}));
  EXPECT_FALSE(record.Retries(Reversal::kTakeBack));
  EXPECT_EQ(record.Count(Reversal::kTakeBack), 0u);
}

// Taking back stops between two renames when asked to; the rest are counted as left and keep
// their state, for the next try.
TEST(TakeBack, AStopLeavesTheRestAndCountsThem) {
  FakeFiles files;
  RenameLog log;
  for (const Text name : {u"a", u"b", u"c"}) {
    files.Add(u"C:\\x\\" + name + u"[1]", false, {});
    log.Add(u"C:\\x\\" + name, u"C:\\x\\" + name + u"[1]");
  }
  TakeBackRecord record(std::move(log));
  FilesRenamer renamer(files);
  BatchProgress progress;
  progress.stop = true;
  Batch batch;
  TakeBack(record, Reversal::kTakeBack, renamer, &progress, batch);
  EXPECT_EQ(batch.failures.leftByClose(), 3u);
  EXPECT_EQ(record.Count(Reversal::kTakeBack), 3u);
}

}  // namespace
}  // namespace stamp
