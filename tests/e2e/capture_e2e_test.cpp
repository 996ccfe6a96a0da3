// A program of capture times end to end under Wine, on both routes, over a folder of photos and a
// video made by real writers (tests/e2e/fixtures): each is stamped with its own time taken, a file
// without one with its modification time and listed apart, a folder with its own time unlisted,
// and a file that cannot be read is left unchanged with the system's reason.
#include <gtest/gtest.h>

#include <algorithm>

#include "capture_fixtures.h"
#include "programs_win.h"
#include "session_win.h"
#include "core/batch.h"
#include "core/decimal.h"
#include "win/error_text_win.h"
#include "core/texts.h"
#include "core/utf.h"

namespace e2e {
namespace {

using namespace stamp::testing_win;
using Names = std::vector<Text>;

// The fixtures' names once stamped in "yyyymmddhhnnss", in the suite's zone (Europe/Berlin):
// the photos as their clocks wrote them (the JPEG's +09:00 not applied), the video's UTC
// 07:08:09 in summer time, the file without a time and the folder by their modification time.
struct Made {
  std::vector<Text> given;  // the files' paths, then the folder's
  Text noDate;
  Names after;
};

Made MakePhotos(const TempFolder& docs) {
  Made made;
  for (const CaptureFixture& fixture : kCaptureFixtures) {
    const Text path = MakeFile(docs / fixture.name, std::string(fixture.bytes));
    // A time far from every capture time, so that a fallback cannot pass for one.
    EXPECT_TRUE(SetModified(path, 2003, 3, 14, 15, 42, 8));
    made.given.push_back(path);
    if (Text(fixture.name) == u"nodate.jpg") made.noDate = path;
  }
  const Text album = MakeFolder(docs / u"album");
  MakeFile(album + u"\\inside.jpg", std::string(kCaptureFixtures[0].bytes));
  EXPECT_TRUE(SetModified(album, 2004, 1, 10, 8, 0, 0));
  made.given.push_back(album);
  made.after = {u"album[20040110090000]",      u"clip[20210506090809].mp4",
                u"nodate[20030314164208].jpg", u"photo[20190704134510].jpg",
                u"photo[20200229235958].heic", u"raw[20050803185918].tif"};
  return made;
}

// The modification time 15:42:08 UTC, as the suite's zone stamps it.
constexpr char16_t kNoDateStamped[] = u"更新日時 (2003／03／14 16：42：08)";

// The report of the one file stamped with its modification time, as its box shows it.
Text FellBackBox(const Made& made) {
  return u"次の項目は撮影日時がないため、更新日時を入れました。\r\n\r\n" + made.noDate + u": " +
         kNoDateStamped;
}

TEST(CaptureCommandLine, StampsEachFileWithItsTimeTakenAndListsTheOneWithout) {
  for (const Program program : CapturePrograms()) {
    SCOPED_TRACE(stamp::ToUtf8(ProgramName(program)));
    Installed installed(ProgramName(program));
    installed.WriteSettings("yyyymmddhhnnss");
    TempFolder docs(u"photos");
    const Made made = MakePhotos(docs);
    std::wstring arguments;
    for (const Text& path : made.given) arguments += L" " + Quoted(path);
    const Outcome run = RunProgram(installed, arguments, MainClass(program));
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0u) << "a fallback counts as renamed";
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].title, ProgramName(program));
    EXPECT_EQ(stamp::ToUtf8(run.boxes[0].text), stamp::ToUtf8(FellBackBox(made)));
    EXPECT_EQ(NamesIn(docs.path()), made.after);
  }
}

// A file that no one may read while it is held is left unchanged with the system's reason, in
// the report's own section; the fallback follows apart, and the exit code says a path was left.
TEST(CaptureCommandLine, AFileThatCannotBeReadIsLeftUnchangedWithTheSystemsReason) {
  for (const Program program : CapturePrograms()) {
    SCOPED_TRACE(stamp::ToUtf8(ProgramName(program)));
    Installed installed(ProgramName(program));
    installed.WriteSettings("yyyymmddhhnnss");
    TempFolder docs(u"photos");
    const Text held = MakeFile(docs / u"held.jpg", std::string(kCaptureFixtures[0].bytes));
    const Text noDate = MakeFile(docs / u"nodate.jpg", std::string(kCaptureFixtures[3].bytes));
    ASSERT_TRUE(SetModified(noDate, 2003, 3, 14, 15, 42, 8));
    HANDLE handle =
        CreateFileW(stamp::W(held), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const Outcome run =
        RunProgram(installed, Quoted(held) + L" " + Quoted(noDate), MainClass(program));
    CloseHandle(handle);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(stamp::ToUtf8(run.boxes[0].text),
              stamp::ToUtf8(u"次の項目の名前を変更できませんでした。\r\n\r\n" + held + u": " +
                            stamp::ErrorText(ERROR_SHARING_VIOLATION) +
                            u"\r\n\r\n次の項目は撮影日時がないため、更新日時を入れました。"
                            u"\r\n\r\n" +
                            noDate + u": " + kNoDateStamped));
    const Names names = NamesIn(docs.path());
    EXPECT_NE(std::find(names.begin(), names.end(), u"held.jpg"), names.end());
    EXPECT_EQ(names.size(), 2u);
  }
}

// A report of both sections counts the rows of a heading over two or more, and its copy (Ctrl+C)
// gives each heading a line of its own before its rows, so that a pasted copy still tells a file
// left unchanged from one stamped with its modification time, and says which time that was.
TEST(CaptureWindow, TheCopyOfAReportKeepsBothHeadings) {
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
    TempFolder docs(u"photos");
    const Text held = MakeFile(docs / u"held.jpg", std::string(kCaptureFixtures[0].bytes));
    std::vector<std::wstring> paths{Wide(held)};
    std::vector<Text> noDates;
    for (const char16_t* name : {u"nodate.jpg", u"scan.jpg"}) {
      noDates.push_back(MakeFile(docs / name, std::string(kCaptureFixtures[3].bytes)));
      ASSERT_TRUE(SetModified(noDates.back(), 2003, 3, 14, 15, 42, 8));
      paths.push_back(Wide(noDates.back()));
    }
    HANDLE handle =
        CreateFileW(stamp::W(held), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ASSERT_EQ(driver::DropOn(frame, paths), driver::Drop::Delivered);
    const auto report = driver::WaitMessageBox(process.Id(), kRunTimeoutMs);
    CloseHandle(handle);
    ASSERT_TRUE(report.has_value());
    ASSERT_TRUE(report->isReport);
    const Text fellBackHeading = stamp::texts::kFellBack + Text(u"(2 件)");
    ASSERT_EQ(report->sections.size(), 2u);
    EXPECT_EQ(FromWide(report->sections[0].heading), stamp::texts::kRenameFailed);
    EXPECT_EQ(FromWide(report->sections[1].heading), fellBackHeading);
    const Text copy = CopyOfReport(report->hwnd, true);
    Answer(*report);
    EXPECT_EQ(stamp::ToUtf8(copy),
              stamp::ToUtf8(stamp::texts::kRenameFailed + Text(u"\r\n") + held + u"\t" +
                            stamp::ErrorText(ERROR_SHARING_VIOLATION) + u"\r\n" + fellBackHeading +
                            u"\r\n" + noDates[0] + u"\t" + kNoDateStamped + u"\r\n" + noDates[1] +
                            u"\t" + kNoDateStamped + u"\r\n"));
    driver::Close(form);
    EXPECT_EQ(driver::WaitExit(process, kRunTimeoutMs), std::optional<DWORD>(0));
  }
}

TEST(CaptureWindow, ADropIsStampedAsTheCommandLineStampsIt) {
  for (const Program program : CapturePrograms()) {
    SCOPED_TRACE(stamp::ToUtf8(ProgramName(program)));
    Installed installed(ProgramName(program));
    installed.WriteSettings("yyyymmddhhnnss");
    driver::Process process;
    ASSERT_TRUE(RunProgram(installed, L"", process, MainClass(program)).windowShown);
    HWND form = driver::WaitWindow(process.Id(), MainClass(program), nullptr, 5000);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(FromWide(driver::WindowText(form)), ProgramName(program));
    HWND frame = driver::ControlById(form, FrameId(program));
    ASSERT_NE(frame, nullptr);
    TempFolder docs(u"photos");
    const Made made = MakePhotos(docs);
    const std::vector<Box> boxes = DropAndSettle(process, form, frame, made.given);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(stamp::ToUtf8(boxes[0].text), stamp::ToUtf8(FellBackBox(made)));
    EXPECT_EQ(NamesIn(docs.path()), made.after);

    // Many photos of one folder have their facts, the size among them, from its listing.
    TempFolder many(u"many");
    std::vector<Text> paths;
    Names after;
    for (unsigned i = 0; i < 40; ++i) {
      const Text name = u"p" + Text(i < 10 ? u"0" : u"") + stamp::Decimal(i);
      paths.push_back(MakeFile(many / (name + u".jpg"), std::string(kCaptureFixtures[0].bytes)));
      after.push_back(name + u"[20190704134510].jpg");
    }
    EXPECT_TRUE(DropAndSettle(process, form, frame, paths).empty());
    EXPECT_EQ(NamesIn(many.path()), after);
    EXPECT_TRUE(process.Running()) << "the window stays open";
    driver::Close(form);
    EXPECT_EQ(driver::WaitExit(process, kRunTimeoutMs), std::optional<DWORD>(0));
  }
}

}  // namespace
}  // namespace e2e
