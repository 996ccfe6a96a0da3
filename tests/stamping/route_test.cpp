// The stamp programs' routes over a fake platform that records every operation in order.
#include "routes/stamp_route.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "core/decimal.h"
#include "core/utf.h"

namespace stamp {
namespace {

constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kAlreadyExists = 183;

Text CodeName(std::uint32_t code) {
  switch (code) {
    case kReasonSettingsMissing:
      return u"settings missing";
    case kReasonSettingsForbidden:
      return u"settings forbidden";
    default:
      return Decimal(code);
  }
}

std::uint64_t Packed(const DateTime& t) {
  return ((((t.year * 100ull + t.month) * 100 + t.day) * 100 + t.hour) * 100 + t.minute) * 100 +
         t.second;
}
DateTime Unpacked(std::uint64_t v) {
  DateTime t;
  t.second = static_cast<int>(v % 100);
  t.minute = static_cast<int>(v / 100 % 100);
  t.hour = static_cast<int>(v / 10000 % 100);
  t.day = static_cast<int>(v / 1000000 % 100);
  t.month = static_cast<int>(v / 100000000 % 100);
  t.year = static_cast<int>(v / 10000000000);
  return t;
}

class FakePlatform final : public StampPlatform {
 public:
  struct Item {
    std::uint32_t attributes;
    DateTime time;
    bool noCaptureTime = false;  // the date source falls back on its modification time
  };
  std::map<Text, Item> items;
  std::map<Text, Text> longNames;
  std::map<Text, std::uint32_t> longNameErrors;
  std::optional<std::string> settings = "yyyymmddhhnnss";
  // When not empty, each read of the settings file takes the next of these instead.
  std::deque<std::optional<std::string>> settingsInTurn;
  std::optional<std::string> given;  // the one of them read last
  std::uint32_t renameError = 0;     // given for the rename of failRename
  Text failRename;
  // The window is closed while this path is renamed.
  Text closeAt;
  BatchProgress* progress = nullptr;
  std::vector<std::string> log;
  std::vector<Text> reported;
  std::vector<Text> reportedFellBack;
  std::size_t fellBackCount = 0;
  // Each list of items the platform was handed ahead, with the number of operations before it.
  std::vector<std::pair<std::vector<Text>, std::size_t>> snapshots;

  void Snapshot(BatchPaths ahead) override {
    snapshots.emplace_back(std::vector<Text>(ahead.begin(), ahead.end()), log.size());
  }

  Text LongName(TextView path, std::uint32_t& error) override {
    log.push_back("long " + ToUtf8(path));
    if (const auto failed = longNameErrors.find(Text(path)); failed != longNameErrors.end()) {
      error = failed->second;
    }
    const auto it = longNames.find(Text(path));
    return it == longNames.end() ? Text(path) : it->second;
  }
  Read<ItemFacts> Facts(TextView path) override {
    log.push_back("attributes " + ToUtf8(path));
    const auto it = items.find(Text(path));
    if (it == items.end()) return {kFileNotFound, {}};
    return {0, {it->second.attributes, Packed(it->second.time), 0, 0, {}}};
  }
  Read<ItemId> IdentityOf(TextView path) override {
    log.push_back("identity " + ToUtf8(path));
    return {kFileNotFound, {}};
  }
  const std::optional<std::string>& LoadSettings() override {
    log.push_back("settings");
    if (settingsInTurn.empty()) return settings;
    given = settingsInTurn.front();
    settingsInTurn.pop_front();
    return given;
  }
  AnsiDecoder Ansi() override { return nullptr; }
  // The time the facts were read with, as Dovrel's date source takes it; an item marked so
  // falls back on it, as a file without a capture time does.
  Read<ItemTime> StampTime(TextView path, const ItemFacts& facts) override {
    log.push_back("time " + ToUtf8(path));
    const auto it = items.find(Text(path));
    return {0, {Unpacked(facts.lastWrite), it != items.end() && it->second.noCaptureTime}};
  }
  // Never replaces an item, as the platform's rename.
  std::uint32_t Rename(TextView from, TextView to) override {
    log.push_back("rename " + ToUtf8(from) + " -> " + ToUtf8(to));
    if (progress && from == closeAt) progress->stop = true;
    if (from == failRename) return renameError;
    if (items.contains(Text(to))) return kAlreadyExists;
    Item item = items.at(Text(from));
    items.erase(Text(from));
    items[Text(to)] = item;
    return 0;
  }
  void ShowSettingsProblem(PatternStatus status) override {
    log.push_back(status == PatternStatus::kForbidden ? "message forbidden" : "message missing");
  }
  void ShowFailures(const FailureList& failures, const PathList& fellBack) override {
    log.push_back(
        "failures " + std::to_string(failures.count()) +
        (failures.leftByClose() ? " left " + std::to_string(failures.leftByClose()) : "") +
        (fellBack.empty() ? "" : " fell back " + std::to_string(fellBack.count())));
    for (const Failure& f : failures.listed()) reported.push_back(f.path + u" " + CodeName(f.code));
    for (const ReportRow& row : fellBack.listed())
      reportedFellBack.push_back(row.path + u" " + row.reason);
    fellBackCount += fellBack.count();
  }

  long Count(std::string_view start) const {
    return std::count_if(log.begin(), log.end(),
                         [start](const std::string& s) { return s.starts_with(start); });
  }
};

using Log = std::vector<std::string>;

// As the window does once a drop's batch is done: its failures in one report.
void Drop(FakePlatform& p, const std::vector<TextView>& paths, BatchProgress* progress = nullptr) {
  const Batch batch = RunDrop(p, paths, progress);
  if (!batch.failures.empty() || !batch.fellBack.empty()) {
    p.ShowFailures(batch.failures, batch.fellBack);
  }
}
using Reported = std::vector<Text>;
constexpr DateTime kMarch{2003, 3, 14, 16, 42, 8};
constexpr DateTime kApril{2004, 4, 1, 9, 0, 0};

TEST(CommandLine, TakesEachPathToItsLongFormThenStampsIt) {
  FakePlatform p;
  p.settings = "yyyy／mm／dd_hh：nn：ss";
  p.longNames[u"C:\\PROGRA~1\\REPORT~1.TXT"] = u"C:\\Program Files\\report 2003.txt";
  p.items[u"C:\\Program Files\\report 2003.txt"] = {32, kMarch};
  p.items[u"C:\\data\\old.files"] = {48, kApril};  // a folder with the archive bit
  const StartResult end =
      RunCommandLine(p, {u"C:\\PROGRA~1\\REPORT~1.TXT", u"C:\\data\\old.files"});
  EXPECT_FALSE(end.showWindow);
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_EQ(p.log, (Log{
                       "settings",
                       // Every path's long form before the first rename.
                       "long C:\\PROGRA~1\\REPORT~1.TXT",
                       "long C:\\data\\old.files",
                       "attributes C:\\Program Files\\report 2003.txt",
                       "time C:\\Program Files\\report 2003.txt",
                       "rename C:\\Program Files\\report 2003.txt -> "
                       "C:\\Program Files\\report 2003[2003／03／14_16：42：08].txt",
                       "attributes C:\\data\\old.files",
                       "time C:\\data\\old.files",
                       "rename C:\\data\\old.files -> C:\\data\\old.files[2004／04／01_09：00：00]",
                   }));
}

TEST(CommandLine, NoArgumentShowsTheWindowWithoutReadingSettings) {
  FakePlatform p;
  p.settings.reset();
  const StartResult end = RunCommandLine(p, {});
  EXPECT_TRUE(end.showWindow);
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_TRUE(p.log.empty());
}

TEST(CommandLine, UnusableSettingsRenameNothingShowTheWindowAndEndWithOne) {
  for (const std::optional<std::string>& settings :
       {std::optional<std::string>(), std::optional<std::string>("yyyy/mm")}) {
    FakePlatform p;
    p.settings = settings;
    p.items[u"C:\\a.txt"] = {32, kMarch};
    const StartResult end = RunCommandLine(p, {u"C:\\a.txt", u"C:\\b.txt", u" "});
    EXPECT_TRUE(end.showWindow);
    EXPECT_EQ(end.exitCode, 1);
    EXPECT_EQ(p.log, (Log{"settings", settings ? "message forbidden" : "message missing"}));
    EXPECT_TRUE(p.items.contains(u"C:\\a.txt"));
  }
}

TEST(CommandLine, AFailingPathIsReportedAndTheBatchGoesOn) {
  FakePlatform p;
  p.items[u"C:\\a.txt"] = {32, kMarch};
  p.items[u"C:\\b.txt"] = {32, kMarch};
  p.items[u"C:\\c.txt"] = {32, kMarch};
  p.failRename = u"C:\\b.txt";
  p.renameError = 32;  // in use
  // A short name whose long form the system cannot give (a folder that may not be listed) is
  // reported with its reason, never stamped as it stands.
  p.items[u"C:\\SECRET\\QUARTE~1.XLS"] = {32, kMarch};
  p.longNameErrors[u"C:\\SECRET\\QUARTE~1.XLS"] = kAccessDenied;
  const StartResult end = RunCommandLine(
      p, {u"C:\\a.txt", u"C:\\gone.txt", u"C:\\b.txt", u"C:\\SECRET\\QUARTE~1.XLS", u"C:\\c.txt"});
  EXPECT_FALSE(end.showWindow);
  EXPECT_NE(end.exitCode, 0);
  EXPECT_TRUE(p.items.contains(u"C:\\a[20030314164208].txt"));
  EXPECT_TRUE(p.items.contains(u"C:\\b.txt"));
  EXPECT_TRUE(p.items.contains(u"C:\\SECRET\\QUARTE~1.XLS"));
  EXPECT_TRUE(p.items.contains(u"C:\\c[20030314164208].txt"));
  EXPECT_EQ(p.log.back(), "failures 3");
  EXPECT_EQ(p.reported,
            (Reported{u"C:\\gone.txt 2", u"C:\\b.txt 32", u"C:\\SECRET\\QUARTE~1.XLS 5"}));
  for (const std::string& line : p.log) {
    if (!line.starts_with("long ")) {
      EXPECT_EQ(line.find("QUARTE~1"), std::string::npos) << line;
    }
  }
}

// Both routes, for the same paths: what each path is taken as, and what it becomes.
TEST(BothRoutes, PathsAreTakenAsWindowsTakesThemAndNewNamesAsItTrimsThem) {
  struct Case {
    const char16_t* given;
    const char16_t* item;  // the item it names
    std::uint32_t attributes;
    const char16_t* renamedTo;  // nullptr: left unchanged
    std::uint32_t code;         // and reported with
  } cases[] = {
      {u"Z:/data/a.txt", u"Z:\\data\\a.txt", 32, u"Z:\\data\\a[20030314164208].txt", 0},
      {u"Z:\\data/b.txt", u"Z:\\data\\b.txt", 32, u"Z:\\data\\b[20030314164208].txt", 0},
      {u"C:\\x\\photos\\", u"C:\\x\\photos", 16, u"C:\\x\\photos[20030314164208]", 0},
      {u"C:\\x\\my photos\\\\", u"C:\\x\\my photos", 16, u"C:\\x\\my photos[20030314164208]", 0},
      // A name that ends in a dot or a space: the new one does not.
      {u"C:\\x\\abc.", u"C:\\x\\abc.", 32, u"C:\\x\\abc[20030314164208]", 0},
      {u"C:\\x\\report.txt ", u"C:\\x\\report.txt ", 32, u"C:\\x\\report[20030314164208].txt", 0},
      // ... and when the trimmed name is taken, the path is refused.
      {u"C:\\x\\taken.", u"C:\\x\\taken.", 32, nullptr, kAlreadyExists},
      // A drive root stays no item.
      {u"C:\\", u"C:\\", 16, nullptr, kErrorInvalidName},
      // A name the system could not decode is never written anew, nor its facts read.
      {u"C:\\x\\\uFFFDf\uFFFD.txt", u"", 0, nullptr, kErrorNoUnicodeTranslation},
  };
  for (const bool drop : {false, true}) {
    FakePlatform p;
    std::vector<Text> given;
    Reported expected;
    for (const Case& c : cases) {
      if (*c.item) p.items[c.item] = {c.attributes, kMarch};
      given.emplace_back(c.given);
      if (c.code) expected.push_back(Text(*c.item ? c.item : c.given) + u" " + Decimal(c.code));
    }
    p.items[u"C:\\x\\taken[20030314164208]"] = {32, kMarch};
    if (drop) {
      Drop(p, std::vector<TextView>(given.begin(), given.end()));
    } else {
      EXPECT_EQ(RunCommandLine(p, given).exitCode, 1);
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(Text(c.given)) + (drop ? " dropped" : ""));
      if (c.renamedTo) {
        EXPECT_TRUE(p.items.contains(c.renamedTo));
        EXPECT_FALSE(p.items.contains(c.item));
      } else if (*c.item) {
        EXPECT_TRUE(p.items.contains(c.item));
      }
    }
    EXPECT_EQ(p.reported, expected);
    EXPECT_EQ(p.Count("attributes C:\\x\\\uFFFD"), 0);
    // Only names that may be short ones are looked up on a drop.
    EXPECT_EQ(p.Count("long "), drop ? 0 : static_cast<long>(std::size(cases)));
  }
}

TEST(Drop, ReadsTheSettingsAnewForEachPathAfterItsAttributes) {
  FakePlatform p;
  p.items[u"C:\\My Documents\\a.txt"] = {32, kMarch};
  p.items[u"C:\\data\\old.files"] = {16, kApril};
  Drop(p, {u"C:\\My Documents\\a.txt", u"C:\\data\\old.files"});
  EXPECT_EQ(p.log, (Log{
                       "attributes C:\\My Documents\\a.txt",
                       "settings",
                       "time C:\\My Documents\\a.txt",
                       "rename C:\\My Documents\\a.txt -> C:\\My Documents\\a[20030314164208].txt",
                       "attributes C:\\data\\old.files",
                       "settings",
                       "time C:\\data\\old.files",
                       "rename C:\\data\\old.files -> C:\\data\\old.files[20040401090000]",
                   }));
}

// Closing the window stops a batch between two paths: the path in hand is finished, the rest is
// not touched and is counted in the report.
TEST(Drop, AStopFinishesThePathInHandAndCountsTheRestAsLeftByTheClose) {
  FakePlatform p;
  BatchProgress progress;
  for (const char16_t* path : {u"C:\\a.txt", u"C:\\b.txt", u"C:\\c.txt", u"C:\\d.txt"})
    p.items[path] = {32, kMarch};
  p.progress = &progress;
  p.closeAt = u"C:\\b.txt";
  Drop(p, {u"C:\\a.txt", u"C:\\b.txt", u"C:\\c.txt", u"C:\\d.txt"}, &progress);
  EXPECT_TRUE(p.items.contains(u"C:\\a[20030314164208].txt"));
  EXPECT_TRUE(p.items.contains(u"C:\\b[20030314164208].txt"));
  EXPECT_TRUE(p.items.contains(u"C:\\c.txt"));
  EXPECT_TRUE(p.items.contains(u"C:\\d.txt"));
  EXPECT_EQ(p.Count("attributes C:\\c"), 0);
  EXPECT_EQ(p.log.back(), "failures 0 left 2");
  EXPECT_EQ(progress.total, 4u);
  EXPECT_EQ(progress.done, 2u);
}

// The platform is handed every item, in the form the file system reads it, before the batch reads
// or renames anything, nested folders included (a path that names nothing as an empty text); it
// lets go of them when the batch ends, stopped or not.
TEST(BothRoutes, ThePlatformIsHandedTheItemsBeforeAnythingIsReadAndLetsGoAtTheEnd) {
  using Snapshots = std::vector<std::pair<std::vector<Text>, std::size_t>>;
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "whole");
    FakePlatform p;
    BatchProgress progress;
    p.items[u"C:\\album"] = {16, kMarch};
    p.items[u"C:\\album\\a.txt"] = {32, kApril};
    p.items[u"C:\\b.txt"] = {32, kApril};
    if (stop) {
      p.progress = &progress;
      p.closeAt = u"C:\\album\\a.txt";
    }
    Drop(p, {u"C:\\album\\a.txt", u"C:/album/", u" ", u"C:\\b.txt"}, &progress);
    ASSERT_EQ(p.snapshots.size(), 2u);
    EXPECT_EQ(p.snapshots.front(),
              (Snapshots::value_type{{u"C:\\album\\a.txt", u"C:\\album", u"", u"C:\\b.txt"}, 0}));
    EXPECT_TRUE(p.snapshots.back().first.empty());
    // The report follows the batch: the last operation before it is the batch's own.
    EXPECT_EQ(p.snapshots.back().second, p.log.size() - 1);
    EXPECT_EQ(p.items.contains(u"C:\\b.txt"), stop);
  }
  FakePlatform p;
  p.items[u"C:\\a.txt"] = {32, kMarch};
  RunCommandLine(p, {u"C:\\a.txt"});
  ASSERT_EQ(p.snapshots.size(), 2u);
  EXPECT_EQ(p.snapshots.front().first, std::vector<Text>{u"C:\\a.txt"});
  // After the settings, read once before the batch, and the path's long form.
  EXPECT_EQ(p.snapshots.front().second, 2u);
}

TEST(Drop, ADroppedShortNameIsTakenToItsLongForm) {
  FakePlatform p;
  p.longNames[u"C:\\docs\\REPORT~1.TXT"] = u"C:\\docs\\report 2003.txt";
  p.items[u"C:\\docs\\report 2003.txt"] = {32, kMarch};
  Drop(p, {u"C:\\docs\\REPORT~1.TXT"});
  EXPECT_EQ(p.log.front(), "long C:\\docs\\REPORT~1.TXT");
  EXPECT_TRUE(p.items.contains(u"C:\\docs\\report 2003[20030314164208].txt"));
}

TEST(Drop, ASettingsProblemIsShownOnceABatchAndTheLaterPathsAreReported) {
  FakePlatform p;
  p.settings.reset();
  for (const char16_t* path : {u"C:\\a", u"C:\\b", u"C:\\c"}) p.items[path] = {32, kMarch};
  Drop(p, {u"C:\\a", u"C:\\b", u"C:\\c"});
  EXPECT_EQ(p.Count("message"), 1);
  EXPECT_EQ(p.Count("rename"), 0);
  EXPECT_EQ(p.reported, (Reported{u"C:\\a settings missing", u"C:\\b settings missing",
                                  u"C:\\c settings missing"}));
  EXPECT_EQ(p.log.back(), "failures 3");

  // A batch of one path: its box alone; and a new batch shows the problem again.
  p.log.clear();
  p.reported.clear();
  Drop(p, {u"C:\\a"});
  EXPECT_EQ(p.log, (Log{"attributes C:\\a", "settings", "message missing"}));
}

TEST(Drop, SettingsWrittenMeanwhileCountFromTheNextPathOn) {
  FakePlatform p;
  // Missing, missing, written, made forbidden, missing again.
  p.settingsInTurn = {std::nullopt, std::nullopt, "yyyy", "yyyy/mm", std::nullopt};
  std::vector<TextView> paths;
  for (const char16_t* path : {u"C:\\1", u"C:\\2", u"C:\\3", u"C:\\4", u"C:\\5"}) {
    p.items[path] = {32, kMarch};
    paths.push_back(path);
  }
  Drop(p, paths);
  EXPECT_EQ(p.Count("message missing"), 1);
  EXPECT_EQ(p.Count("message forbidden"), 1);
  EXPECT_TRUE(p.items.contains(u"C:\\3[2003]"));
  EXPECT_EQ(p.reported, (Reported{u"C:\\1 settings missing", u"C:\\2 settings missing",
                                  u"C:\\4 settings forbidden", u"C:\\5 settings missing"}));
}

TEST(Drop, EmptySettingsUseTheFallbackAndNothingFailsSilently) {
  FakePlatform p;
  p.settings = "";
  p.items[u"C:\\a.txt"] = {32, kMarch};
  Drop(p, {u"C:\\a.txt", u"C:\\missing.txt"});
  EXPECT_TRUE(p.items.contains(u"C:\\a[2003／03／14_16：42：08].txt"));
  EXPECT_EQ(p.reported, (Reported{u"C:\\missing.txt 2"}));
  Drop(p, {});
  EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "failures 1"), 1);
}

// A file without a capture time is stamped with its modification time and listed apart from the
// paths left unchanged, named as the report names paths (a command line's by their long form),
// with the time it was stamped with in one pattern whatever the settings'; it counts as renamed.
// A file whose rename failed is listed with the failures only.
TEST(CommandLine, FilesThatFellBackAreListedApartAndCountAsRenamed) {
  for (const bool oneFails : {false, true}) {
    SCOPED_TRACE(oneFails ? "with a failure" : "all renamed");
    FakePlatform p;
    p.items[u"C:\\photos\\IMG_0001.JPG"] = {32, kApril};
    p.items[u"C:\\photos\\scan.jpg"] = {32, kMarch, true};
    p.items[u"C:\\photos\\album"] = {16, kMarch};
    p.items[u"C:\\photos\\held.png"] = {32, kMarch, true};
    p.longNames[u"C:\\photos\\SCAN~1.JPG"] = u"C:\\photos\\scan.jpg";
    if (oneFails) p.failRename = u"C:\\photos\\held.png";
    p.renameError = 32;
    const StartResult end =
        RunCommandLine(p, {u"C:\\photos\\IMG_0001.JPG", u"C:\\photos\\SCAN~1.JPG",
                           u"C:\\photos\\album", u"C:\\photos\\held.png"});
    EXPECT_EQ(end.exitCode, oneFails ? 1 : 0);
    EXPECT_TRUE(p.items.contains(u"C:\\photos\\scan[20030314164208].jpg"));
    EXPECT_EQ(p.Count("failures"), 1);
    EXPECT_EQ(p.reported, oneFails ? Reported{u"C:\\photos\\held.png 32"} : Reported{});
    Reported fellBack{u"C:\\photos\\scan.jpg 更新日時 (2003／03／14 16：42：08)"};
    if (!oneFails) fellBack.push_back(u"C:\\photos\\held.png 更新日時 (2003／03／14 16：42：08)");
    EXPECT_EQ(p.reportedFellBack, fellBack);
  }
}

TEST(Drop, FilesThatFellBackAreReportedAlsoWhenNothingFailed) {
  FakePlatform p;
  p.items[u"C:\\a.jpg"] = {32, kMarch};
  p.items[u"C:\\b.txt"] = {32, kApril, true};
  Drop(p, {u"C:\\a.jpg", u"C:\\b.txt"});
  EXPECT_EQ(p.log.back(), "failures 0 fell back 1");
  EXPECT_EQ(p.reportedFellBack, Reported{u"C:\\b.txt 更新日時 (2004／04／01 09：00：00)"});
  EXPECT_TRUE(p.items.contains(u"C:\\b[20040401090000].txt"));
  // A batch whose files all hold their own time has no report at all.
  Drop(p, {u"C:\\a[20030314164208].jpg"});
  EXPECT_EQ(p.Count("failures"), 1);
}

}  // namespace
}  // namespace stamp
