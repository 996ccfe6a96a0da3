// Sidecars keep their photo's stamp: the names that pair, where the stamp goes, and a batch over a
// fake folder tree (both routes share the route) with its reads and its listings counted.
#include "routes/sidecars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/texts.h"
#include "core/utf.h"
#include "routes/stamp_route.h"

namespace stamp {
namespace {

TEST(SidecarNames, PairByWholeNameOrStemInAnyCase) {
  const struct {
    const char16_t* sidecar;
    const char16_t* photo;
    bool pairs;
  } rows[] = {
      {u"IMG_0001.CR2.xmp", u"IMG_0001.CR2", true},  // the whole name and ".xmp"
      {u"img_0001.cr2.XMP", u"IMG_0001.CR2", true},
      {u"IMG_0001.xmp", u"IMG_0001.CR2", true},  // the stem
      {u"IMG_0001.Xmp", u"img_0001.jpg", true},
      {u"IMG_0001.AAE", u"IMG_0001.HEIC", true},
      {u"MVI_0004.THM", u"MVI_0004.MOV", true},
      {u"IMG_0001.xmp", u"IMG_0001", true},           // a photo without an extension
      {u"IMG_0001.CR2.aae", u"IMG_0001.CR2", false},  // only ".xmp" takes the whole name
      {u"IMG_0001.CR2.thm", u"IMG_0001.CR2", false},
      {u"IMG_0002.xmp", u"IMG_0001.CR2", false},
      {u"IMG_0001.xmp", u"IMG_0001.xmp", false},  // a sidecar is no photo
      {u"IMG_0001.xmp", u"IMG_0001.THM", false},
      {u"IMG_0001.xmpx", u"IMG_0001.CR2", false},
      {u".xmp", u".CR2", false},  // an extension alone names no photo
      {u"IMG_0001.txt", u"IMG_0001.CR2", false},
      {u"ＩＭＧ.xmp", u"ｉｍｇ.jpg", true},  // folded beyond ASCII, as the file system folds
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(ToUtf8(row.sidecar) + " / " + ToUtf8(row.photo));
    EXPECT_EQ(IsSidecarOf(row.sidecar, row.photo), row.pairs);
  }
}

TEST(SidecarNames, TheStampGoesWhereThePairStaysAPair) {
  const struct {
    const char16_t* path;
    SidecarForm form;
    const char16_t* after;
  } rows[] = {
      {u"C:\\a.b\\IMG_0001.CR2.xmp", SidecarForm::kWholeName, u"C:\\a.b\\IMG_0001[t].CR2.xmp"},
      {u"C:\\a.b\\IMG_0001.xmp", SidecarForm::kStem, u"C:\\a.b\\IMG_0001[t].xmp"},
      {u"C:\\a.b\\IMG_0001.xmp", SidecarForm::kWholeName, u"C:\\a.b\\IMG_0001[t].xmp"},
      {u"C:\\x\\my.photo.jpg.xmp", SidecarForm::kWholeName, u"C:\\x\\my.photo[t].jpg.xmp"},
  };
  for (const auto& row : rows) {
    Text out;
    InsertSidecarStamp(row.path, row.form, u"t", out);
    EXPECT_EQ(out, row.after);
  }
}

// Files in folders, each with the time its date source gives; a listing of a folder gives its
// files' names. Every operation is counted by its kind and path.
class Folders final : public StampPlatform {
 public:
  struct Item {
    DateTime time;
    bool noCaptureTime = false;
    bool folder = false;
    std::uint64_t id = 0;  // given when first asked, kept through its renames
  };
  std::map<Text, Item> items;
  bool pairs = true;
  std::map<std::string, int> calls;
  std::vector<Text> listed;  // the folders listed, in turn

  Text LongName(TextView path, std::uint32_t&) override { return Text(path); }
  Read<ItemFacts> Facts(TextView path) override {
    ++calls["facts " + ToUtf8(path)];
    const auto it = items.find(Text(path));
    if (it == items.end()) return {2, {}};
    return {0, {it->second.folder ? kDirectoryAttribute : 32u, 0, 0, 0, {}}};
  }
  Read<ItemId> IdentityOf(TextView path) override {
    const auto it = items.find(Text(path));
    if (it == items.end()) return {2, {}};
    if (it->second.id == 0) it->second.id = ++lastId_;
    return {0, {1, it->second.id}};
  }
  const std::optional<std::string>& LoadSettings() override { return settings_; }
  AnsiDecoder Ansi() override { return nullptr; }
  Read<ItemTime> StampTime(TextView path, const ItemFacts&) override {
    ++calls["time " + ToUtf8(path)];
    const Item& item = items.at(Text(path));
    return {0, {item.time, item.noCaptureTime}};
  }
  std::uint32_t Rename(TextView from, TextView to) override {
    if (items.contains(Text(to))) return 183;
    const Item item = items.at(Text(from));
    items.erase(Text(from));
    items[Text(to)] = item;
    return 0;
  }
  std::unique_ptr<SidecarRoute> Sidecars(BatchPaths batch) override {
    return pairs ? PairSidecars(*this, batch) : nullptr;
  }
  std::vector<Text> SidecarNames(TextView folder) override {
    listed.emplace_back(folder);
    std::vector<Text> names;
    const Text start = Text(folder) + u"\\";
    for (const auto& [path, item] : items) {
      if (path.starts_with(start) && path.find(u'\\', start.size()) == Text::npos &&
          SidecarKindOf(NameOf(path)) != SidecarKind::kNone) {
        names.push_back(path.substr(start.size()));
      }
    }
    return names;
  }
  void ShowSettingsProblem(PatternStatus) override {}
  void ShowFailures(const FailureList&, const PathList&) override {}

  std::vector<Text> Names() const {
    std::vector<Text> names;
    for (const auto& [path, item] : items) names.push_back(path);
    return names;
  }

 private:
  std::optional<std::string> settings_ = "yyyymmddhhnnss";
  std::uint64_t lastId_ = 0;
};

constexpr DateTime kShot{2005, 8, 3, 18, 59, 18};      // the photos' capture time
constexpr DateTime kOther{2005, 8, 3, 19, 0, 2};       // another photo's
constexpr DateTime kModified{2003, 3, 14, 16, 42, 8};  // the sidecars' own times

using Names = std::vector<Text>;

// A shoot in the order of its names, sidecars of both forms before and after their photos.
TEST(SidecarBatch, EverySidecarOfTheBatchTakesItsPhotosTimeWhereThePairStaysAPair) {
  Folders p;
  p.items[u"C:\\shoot\\IMG_0001.CR2"] = {kShot};
  p.items[u"C:\\shoot\\IMG_0001.CR2.xmp"] = {kModified};
  p.items[u"C:\\shoot\\img_0002.xmp"] = {kModified};  // in another case than its photo
  p.items[u"C:\\shoot\\IMG_0002.CR2"] = {kOther};
  p.items[u"C:\\shoot\\IMG_0003.HEIC"] = {kShot};
  p.items[u"C:\\shoot\\IMG_0003.AAE"] = {kModified};
  p.items[u"C:\\shoot\\MVI_0004.MOV"] = {kOther};
  p.items[u"C:\\shoot\\MVI_0004.THM"] = {kModified};
  p.items[u"C:\\shoot\\nodate.dng"] = {kModified, true};  // its modification time, its sidecar too
  p.items[u"C:\\shoot\\nodate.xmp"] = {kOther};
  const std::vector<Text> given = p.Names();
  const std::vector<TextView> paths(given.begin(), given.end());
  const Batch batch = RunDrop(p, paths);
  EXPECT_TRUE(batch.failures.empty());
  ASSERT_EQ(batch.fellBack.count(), 1u);
  EXPECT_EQ(batch.fellBack.listed()[0].path, u"C:\\shoot\\nodate.dng");
  EXPECT_TRUE(batch.fellBack.sidecars().empty());
  EXPECT_EQ(p.Names(), (Names{
                           u"C:\\shoot\\IMG_0001[20050803185918].CR2",
                           u"C:\\shoot\\IMG_0001[20050803185918].CR2.xmp",
                           u"C:\\shoot\\IMG_0002[20050803190002].CR2",
                           u"C:\\shoot\\IMG_0003[20050803185918].AAE",
                           u"C:\\shoot\\IMG_0003[20050803185918].HEIC",
                           u"C:\\shoot\\MVI_0004[20050803190002].MOV",
                           u"C:\\shoot\\MVI_0004[20050803190002].THM",
                           u"C:\\shoot\\img_0002[20050803190002].xmp",
                           u"C:\\shoot\\nodate[20030314164208].dng",
                           u"C:\\shoot\\nodate[20030314164208].xmp",
                       }));
  // Each photo's time is read once, also for a sidecar taken before it (the ".AAE"); a paired
  // sidecar's own never.
  std::vector<std::string> timed;
  for (const auto& [call, count] : p.calls) {
    if (!call.starts_with("time ")) continue;
    timed.push_back(call);
    EXPECT_EQ(count, 1) << call;
  }
  EXPECT_EQ(timed, (std::vector<std::string>{
                       "time C:\\shoot\\IMG_0001.CR2", "time C:\\shoot\\IMG_0002.CR2",
                       "time C:\\shoot\\IMG_0003.HEIC", "time C:\\shoot\\MVI_0004.MOV",
                       "time C:\\shoot\\nodate.dng"}));
  EXPECT_EQ(p.listed, (Names{u"C:\\shoot"})) << "one listing for the folder";
}

// Two photos of one stem (a raw and its JPEG): a stem's sidecar takes their time when they agree,
// and belongs to neither when they do not; the whole name's ".xmp" belongs to its photo alone.
TEST(SidecarBatch, AStemOfTwoPhotosPairsOnlyWhenTheirTimesAgree) {
  const struct {
    DateTime jpeg;
    const char16_t* xmpAfter;
    const char16_t* jpegXmpAfter;
  } rows[] = {
      {kShot, u"C:\\s\\IMG_0001[20050803185918].xmp", u"C:\\s\\IMG_0001[20050803185918].JPG.xmp"},
      {kOther, u"C:\\s\\IMG_0001[20030314164208].xmp", u"C:\\s\\IMG_0001[20050803190002].JPG.xmp"},
  };
  for (const auto& row : rows) {
    Folders p;
    p.items[u"C:\\s\\IMG_0001.xmp"] = {kModified};
    p.items[u"C:\\s\\IMG_0001.CR2"] = {kShot};
    p.items[u"C:\\s\\IMG_0001.JPG"] = {row.jpeg};
    p.items[u"C:\\s\\IMG_0001.JPG.xmp"] = {kModified};
    const std::vector<Text> given = p.Names();
    const std::vector<TextView> paths(given.begin(), given.end());
    EXPECT_TRUE(RunDrop(p, paths).fellBack.empty());
    const Names names = p.Names();
    for (const Text& after : {Text(row.xmpAfter), Text(row.jpegXmpAfter)}) {
      EXPECT_NE(std::find(names.begin(), names.end(), after), names.end()) << ToUtf8(after);
    }
  }
}

// A photo renamed beside sidecars it was given without: they keep their names and are listed
// under their own heading, once each, after the files without a capture time; a lone sidecar
// takes its own time. The folder is listed once.
TEST(SidecarBatch, ASidecarNotGivenIsListedAndLeftAsItIs) {
  Folders p;
  p.items[u"C:\\s\\IMG_0001.CR2"] = {kShot};
  p.items[u"C:\\s\\IMG_0001.JPG"] = {kShot};
  p.items[u"C:\\s\\IMG_0001.xmp"] = {kModified};
  p.items[u"C:\\s\\IMG_0001.CR2.xmp"] = {kModified};
  p.items[u"C:\\s\\IMG_0002.jpg"] = {kShot};
  p.items[u"C:\\s\\img_0002.JPG.xmp"] = {kModified};
  p.items[u"C:\\s\\IMG_0003.CR2"] = {kShot};
  p.items[u"C:\\s\\lone.xmp"] = {kModified};
  const std::vector<TextView> paths = {u"C:\\s\\IMG_0001.CR2", u"C:\\s\\IMG_0001.JPG",
                                       u"C:\\s\\IMG_0002.jpg", u"C:\\s\\img_0002.JPG.xmp",
                                       u"C:\\s\\IMG_0003.CR2", u"C:\\s\\lone.xmp"};
  const Batch batch = RunDrop(p, paths);
  EXPECT_TRUE(batch.failures.empty());
  EXPECT_EQ(batch.fellBack.sidecars(), (Names{u"C:\\s\\IMG_0001.CR2.xmp", u"C:\\s\\IMG_0001.xmp"}));
  const Names names = p.Names();
  for (const char16_t* kept : {u"C:\\s\\IMG_0001.CR2.xmp", u"C:\\s\\IMG_0001.xmp"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end());
  }
  EXPECT_NE(std::find(names.begin(), names.end(), u"C:\\s\\img_0002[20050803185918].JPG.xmp"),
            names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), u"C:\\s\\lone[20030314164208].xmp"), names.end());
  EXPECT_EQ(p.calls["time C:\\s\\lone.xmp"], 1);
  EXPECT_EQ(p.listed, (Names{u"C:\\s"})) << "one listing for the folder";

  FailureList none;
  EXPECT_EQ(ReportText(BatchReport(none, nullptr, batch.fellBack)),
            Text(u"次の付属ファイルは写真と一緒に渡されなかったため、名前を変えていません。(2 件)"
                 u"\r\n\r\nC:\\s\\IMG_0001.CR2.xmp\r\nC:\\s\\IMG_0001.xmp"));
}

TEST(SidecarBatch, AProgramThatPairsNothingStampsASidecarByItsOwnTimeAndListsNoFolder) {
  for (const bool viaCommandLine : {false, true}) {
    Folders p;
    p.pairs = false;
    p.items[u"C:\\s\\IMG_0001.CR2"] = {kShot};
    p.items[u"C:\\s\\IMG_0001.CR2.xmp"] = {kModified};
    p.items[u"C:\\s\\IMG_0002.CR2"] = {kShot};
    p.items[u"C:\\s\\IMG_0002.xmp"] = {kModified};
    if (viaCommandLine) {
      EXPECT_EQ(RunCommandLine(
                    p, {u"C:\\s\\IMG_0001.CR2", u"C:\\s\\IMG_0001.CR2.xmp", u"C:\\s\\IMG_0002.CR2"})
                    .exitCode,
                0);
    } else {
      RunDrop(p, std::vector<TextView>{u"C:\\s\\IMG_0001.CR2", u"C:\\s\\IMG_0001.CR2.xmp",
                                       u"C:\\s\\IMG_0002.CR2"});
    }
    EXPECT_EQ(p.Names(), (Names{u"C:\\s\\IMG_0001.CR2[20030314164208].xmp",
                                u"C:\\s\\IMG_0001[20050803185918].CR2", u"C:\\s\\IMG_0002.xmp",
                                u"C:\\s\\IMG_0002[20050803185918].CR2"}));
    EXPECT_TRUE(p.listed.empty());
  }
}

}  // namespace
}  // namespace stamp
