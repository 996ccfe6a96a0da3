// The stamp programs' routes over a fake platform that records every operation in order.
#include "stamping/route.h"

#include <gtest/gtest.h>

#include <map>

#include "shared/utf.h"

namespace stamp {
namespace {

constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kAlreadyExists = 183;

class FakePlatform final : public StampPlatform {
 public:
  struct Item {
    std::uint32_t attributes;
    DateTime time;
  };
  std::map<Text, Item> items;
  std::map<Text, Text> longNames;
  std::map<Text, std::uint32_t> longNameErrors;
  std::optional<std::string> settings = "yyyymmddhhnnss";
  std::uint32_t renameError = 0;  // given for the rename of failRename
  Text failRename;
  std::vector<std::string> log;
  std::vector<Text> reported;

  Text LongName(TextView path, std::uint32_t& error) override {
    if (const auto failed = longNameErrors.find(Text(path)); failed != longNameErrors.end()) {
      error = failed->second;
    }
    const auto it = longNames.find(Text(path));
    return it == longNames.end() ? Text(path) : it->second;
  }
  Read<std::uint32_t> Attributes(TextView path) override {
    log.push_back("attributes " + ToUtf8(path));
    const auto it = items.find(Text(path));
    if (it == items.end()) return {kFileNotFound, 0};
    return {0, it->second.attributes};
  }
  std::optional<std::string> LoadSettings() override {
    log.push_back("settings");
    return settings;
  }
  AnsiDecoder Ansi() override { return nullptr; }
  Read<DateTime> StampTime(TextView path) override {
    log.push_back("time " + ToUtf8(path));
    return {0, items.at(Text(path)).time};
  }
  std::uint32_t Rename(TextView from, TextView to) override {
    log.push_back("rename " + ToUtf8(from) + " -> " + ToUtf8(to));
    if (from == failRename) return renameError;
    Item item = items.at(Text(from));
    items.erase(Text(from));
    items[Text(to)] = item;
    return 0;
  }
  void ShowSettingsProblem(PatternStatus status) override {
    log.push_back(status == PatternStatus::kForbidden ? "message forbidden" : "message missing");
  }
  void ShowFailures(const FailureList& failures) override {
    log.push_back("failures " + std::to_string(failures.count()));
    for (const Failure& f : failures.listed()) reported.push_back(f.path + u" " + Decimal(f.code));
  }
};

using Log = std::vector<std::string>;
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
  EXPECT_TRUE(p.log.empty());
}

TEST(CommandLine, UnusableSettingsRenameNothingAndShowTheWindow) {
  for (const std::optional<std::string>& settings :
       {std::optional<std::string>(), std::optional<std::string>("yyyy/mm")}) {
    FakePlatform p;
    p.settings = settings;
    p.items[u"C:\\a.txt"] = {32, kMarch};
    const StartResult end = RunCommandLine(p, {u"C:\\a.txt", u"C:\\b.txt", u" "});
    EXPECT_TRUE(end.showWindow);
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
  p.renameError = kAlreadyExists;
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
  EXPECT_EQ(p.reported, (std::vector<Text>{u"C:\\gone.txt 2", u"C:\\b.txt 183",
                                           u"C:\\SECRET\\QUARTE~1.XLS 5"}));
  for (const std::string& line : p.log) EXPECT_EQ(line.find("QUARTE~1"), std::string::npos);
}

TEST(Drop, ReadsTheSettingsAnewForEachPathAfterItsAttributes) {
  FakePlatform p;
  p.items[u"C:\\My Documents\\a.txt"] = {32, kMarch};
  p.items[u"C:\\data\\old.files"] = {16, kApril};
  RunDrop(p, {u"C:\\My Documents\\a.txt", u"C:\\data\\old.files"});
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

TEST(Drop, MissingSettingsSkipEachPathWithItsOwnMessage) {
  FakePlatform p;
  p.settings.reset();
  for (const char16_t* path : {u"C:\\a", u"C:\\b", u"C:\\c"}) p.items[path] = {32, kMarch};
  RunDrop(p, {u"C:\\a", u"C:\\b", u"C:\\c"});
  EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "message missing"), 3);
  EXPECT_EQ(std::count_if(p.log.begin(), p.log.end(),
                          [](const std::string& s) { return s.starts_with("rename"); }),
            0);
  EXPECT_EQ(p.items.size(), 3u);
}

TEST(Drop, EmptySettingsUseTheFallbackAndNothingFailsSilently) {
  FakePlatform p;
  p.settings = "";
  p.items[u"C:\\a.txt"] = {32, kMarch};
  RunDrop(p, {u"C:\\a.txt", u"C:\\missing.txt"});
  EXPECT_TRUE(p.items.contains(u"C:\\a[2003／03／14_16：42：08].txt"));
  EXPECT_EQ(p.reported, (std::vector<Text>{u"C:\\missing.txt 2"}));
  RunDrop(p, {});
  EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "failures 1"), 1);
}

}  // namespace
}  // namespace stamp
