// Sidecars under Wine, as a photographer drops a shoot: raws and JPEGs with their sidecars of both
// forms keep every pair, and are taken back together; a photo given without its sidecars leaves
// them as they are and lists them under their own heading.
#include <gtest/gtest.h>

#include "capture_fixtures.h"
#include "programs_win.h"
#include "session_win.h"
#include "core/report.h"
#include "core/texts.h"
#include "core/utf.h"
#include "win/path_forms_win.h"

namespace e2e {
namespace {

using namespace stamp::testing_win;
using Names = std::vector<Text>;

std::string Fixture(const char16_t* name) {
  for (const CaptureFixture& fixture : kCaptureFixtures)
    if (Text(fixture.name) == name) return std::string(fixture.bytes);
  ADD_FAILURE() << stamp::ToUtf8(name);
  return {};
}

// A sidecar as an editor writes it; its own modification time is far from every capture time.
constexpr char kXmp[] =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>";

Text MakeDated(const TempFolder& folder, const Text& name, const std::string& bytes) {
  const Text path = MakeFile(folder / name, bytes);
  EXPECT_TRUE(SetModified(path, 2003, 3, 14, 15, 42, 8));
  return path;
}

// The raws' time is 2005-08-03 18:59:18 and the JPEGs' 2019-07-04 13:45:10 (their clocks');
// IMG_0004 is a raw and a JPEG of one stem taken at different times, so that its stem's sidecar
// belongs to neither and takes its own modification time (16:42:08 in the suite's zone), listed.
TEST(CaptureSidecars, AShootDroppedWholeKeepsEveryPairAndIsTakenBackTogether) {
  for (const Program program : CapturePrograms()) {
    SCOPED_TRACE(stamp::ToUtf8(ProgramName(program)));
    Installed installed(ProgramName(program));
    installed.WriteSettings("yyyymmddhhnnss");
    driver::Process process;
    ASSERT_TRUE(RunProgram(installed, L"", process, MainClass(program)).windowShown);
    HWND form = driver::WaitWindow(process.Id(), MainClass(program), nullptr, 5000);
    ASSERT_NE(form, nullptr);
    HWND frame = driver::ControlById(form, FrameId(program));
    ASSERT_NE(frame, nullptr);
    TempFolder shoot(u"shoot");
    const Names before = {u"IMG_0001.CR2", u"IMG_0001.CR2.xmp", u"IMG_0002.xmp", u"IMG_0002.NEF",
                          u"IMG_0003.JPG", u"img_0003.XMP",     u"IMG_0004.CR2", u"IMG_0004.JPG",
                          u"IMG_0004.xmp", u"IMG_0005.JPG.xmp", u"IMG_0005.JPG", u"MVI_0006.THM",
                          u"MVI_0006.TIF"};
    std::vector<Text> paths;
    for (const Text& name : before) {
      const bool sidecar =
          name.ends_with(u"xmp") || name.ends_with(u"XMP") || name.ends_with(u"THM");
      const bool jpeg = name.find(u".JPG") != Text::npos && !sidecar;
      paths.push_back(
          MakeDated(shoot, name, sidecar ? kXmp : Fixture(jpeg ? u"photo.jpg" : u"raw.tif")));
    }
    const std::vector<Box> boxes = DropAndSettle(process, form, frame, paths);
    // The sidecar of a stem whose two photos disagree pairs with neither; its packet holds no
    // date, so it is stamped with its modification time and listed.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(stamp::ToUtf8(boxes[0].text),
              stamp::ToUtf8(u"次の項目は撮影日時がないため、更新日時を入れました。\r\n\r\n" +
                            (shoot / u"IMG_0004.xmp") + u": 更新日時 (2003／03／14 16：42：08)"));
    EXPECT_EQ(NamesIn(shoot.path()), (Names{
                                         u"IMG_0001[20050803185918].CR2",
                                         u"IMG_0001[20050803185918].CR2.xmp",
                                         u"IMG_0002[20050803185918].NEF",
                                         u"IMG_0002[20050803185918].xmp",
                                         u"IMG_0003[20190704134510].JPG",
                                         u"IMG_0004[20030314164208].xmp",
                                         u"IMG_0004[20050803185918].CR2",
                                         u"IMG_0004[20190704134510].JPG",
                                         u"IMG_0005[20190704134510].JPG",
                                         u"IMG_0005[20190704134510].JPG.xmp",
                                         u"MVI_0006[20050803185918].THM",
                                         u"MVI_0006[20050803185918].TIF",
                                         u"img_0003[20190704134510].XMP",
                                     }));

    // Every pair goes back with the batch, as it was given.
    PostMessageW(form, WM_SYSCOMMAND, kTakeBackItem, 0);
    EXPECT_TRUE(Settle(process, form).empty());
    Names sorted = before;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(NamesIn(shoot.path()), sorted);
    driver::Close(form);
    EXPECT_EQ(driver::WaitExit(process, kRunTimeoutMs), std::optional<DWORD>(0));
  }
}

TEST(CaptureSidecars, APhotoGivenWithoutItsSidecarsLeavesThemAndListsThem) {
  for (const Program program : CapturePrograms()) {
    SCOPED_TRACE(stamp::ToUtf8(ProgramName(program)));
    Installed installed(ProgramName(program));
    installed.WriteSettings("yyyymmddhhnnss");
    TempFolder shoot(u"shoot");
    const Text raw = MakeDated(shoot, u"IMG_0001.CR2", Fixture(u"raw.tif"));
    MakeDated(shoot, u"IMG_0001.xmp", kXmp);
    MakeDated(shoot, u"IMG_0001.CR2.xmp", kXmp);
    MakeDated(shoot, u"IMG_0002.xmp", kXmp);  // another photo's
    const Outcome run = RunProgram(installed, Quoted(raw), MainClass(program));
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0u) << "the photo was renamed";
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(stamp::ToUtf8(run.boxes[0].text),
              stamp::ToUtf8(
                  u"次の付属ファイルは写真と一緒に渡されなかったため、名前を変えていません。(2 件)"
                  u"\r\n\r\n" +
                  (shoot / u"IMG_0001.CR2.xmp") + u"\r\n" + (shoot / u"IMG_0001.xmp")));
    EXPECT_EQ(NamesIn(shoot.path()), (Names{u"IMG_0001.CR2.xmp", u"IMG_0001.xmp",
                                            u"IMG_0001[20050803185918].CR2", u"IMG_0002.xmp"}));
  }
}

}  // namespace
}  // namespace e2e
