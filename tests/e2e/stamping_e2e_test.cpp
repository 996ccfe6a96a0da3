// Dovrel and Kestrin end to end under Wine: real files, the real command line, real drops on
// the real window, and the settings window.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "../shared/clock_win.h"

#include "session_win.h"
#include "core/batch.h"
#include "core/decimal.h"
#include "win/error_text_win.h"
#include "win/long_names_win.h"
#include "core/texts.h"
#include "win/report_win.h"
#include "win/dpi_win.h"
#include "core/utf.h"
#include "window/stamp_forms.h"
#include "stamps/stamp.h"

namespace e2e {
namespace {

using namespace stamp::testing_win;
namespace texts = stamp::texts;
using Names = std::vector<Text>;

// The focus a window's activation gives arrives shortly after the activation itself.
HWND FocusOnceSettled(HWND topLevel, HWND expected) {
  HWND focus = nullptr;
  // Looks up to 100 times, 20 ms apart, about 2 seconds in all. The last focus seen is returned
  // even if it is the wrong one, so the caller's comparison shows what had it.
  for (int i = 0; i < 100 && (focus = driver::FocusedControl(topLevel)) != expected; ++i) Sleep(20);
  return focus;
}

// 14 March 2003, 16:42:08 in the suite's zone (Europe/Berlin, UTC+1 in winter).
void SetMarch14(const Text& path) { ASSERT_TRUE(SetModified(path, 2003, 3, 14, 15, 42, 8)); }
const std::string kPattern2 = stamp::ToUtf8(texts::kPattern2);

// text in the ANSI code page, as an older program hands a path over.
std::string Ansi(const Text& text) {
  // Two bytes for each UTF-16 unit leave room enough in a double-byte code page such as 932; the
  // string is then cut to the number of bytes written.
  const int length = static_cast<int>(text.size());
  std::string bytes(static_cast<std::size_t>(length) * 2, '\0');
  bytes.resize(static_cast<std::size_t>(
      WideCharToMultiByte(CP_ACP, 0, stamp::W(text), length, bytes.data(),
                          static_cast<int>(bytes.size()), nullptr, nullptr)));
  return bytes;
}

// The entries of expected pair with kOfferedPatterns by index, so the two must stay in the same
// order.
TEST(DovrelCommandLine, StampsEachOfferedPatternOnTheLongName) {
  const char16_t* expected[] = {
      u"report 2003[2003年03月14日16時42分08秒].txt",
      u"report 2003[2003／03／14_16：42：08].txt",
      u"report 2003[20030314164208].txt",
      u"report 2003[2003-03-14-16-42-08].txt",
  };
  for (std::size_t i = 0; i < std::size(stamp::kOfferedPatterns); ++i) {
    // Each pattern gets its own program copy and documents folder, so one round's settings and
    // renamed file cannot affect the next.
    Installed dovrel(u"Dovrel");
    dovrel.WriteSettings(stamp::ToUtf8(stamp::kOfferedPatterns[i]));
    // The space in the folder's name is what makes an unquoted long path unusable here; the short
    // form has none.
    TempFolder docs(u"Program Files");
    const Text file = MakeFile(docs / u"report 2003.txt", "content");
    SetMarch14(file);
    // The old shell form: an unquoted short path.
    const Outcome run = RunProgram(dovrel, Wide(ShortForm(file)), L"Form1");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(run.windowShown);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(NamesIn(docs.path()), Names{expected[i]});
    // The content shows that the file was renamed, not made anew.
    EXPECT_EQ(ContentOf(docs / expected[i]), "content");
  }
}

// For a file the stamp goes before the last dot, so archive.tar.gz keeps .tar in front of it, and
// .profile, whose only dot comes first, begins with the stamp. Without a dot it goes at the end,
// and for a folder too, whatever dots its name has. Brackets already in the name change nothing.
TEST(DovrelCommandLine, PlacesTheStampByNameAndFolderFlag) {
  Installed dovrel(u"Dovrel");
  dovrel.WriteSettings("yyyymmddhhnnss");
  TempFolder docs(u"docs");
  struct Item {
    const char16_t* name;
    bool folder;
    const char16_t* stamped;
  } items[] = {
      {u"archive.tar.gz", false, u"archive.tar[20030314164208].gz"},
      {u"README", false, u"README[20030314164208]"},
      {u".profile", false, u"[20030314164208].profile"},
      {u"old.files", true, u"old.files[20030314164208]"},
      {u"report[S1].txt", false, u"report[S1][20030314164208].txt"},
      {u"My Report 日本語 Ωé.txt", false, u"My Report 日本語 Ωé[20030314164208].txt"},
  };
  // Arguments and expected names grow together, and a single run handles the whole list.
  std::wstring arguments;
  Names expected;
  for (const Item& item : items) {
    const Text path = docs / item.name;
    ASSERT_FALSE((item.folder ? MakeFolder(path) : MakeFile(path)).empty());
    SetMarch14(path);
    arguments += (arguments.empty() ? L"" : L" ") + Quoted(path);
    expected.push_back(item.stamped);
  }
  // A hidden folder is still a folder: the stamp goes at the end of its name.
  const Text hidden = MakeFolder(docs / u"backup.old");
  SetMarch14(hidden);
  // The attributes become 0x10 with 0x02, that is 0x12. A program that compared them with the
  // directory value alone would take this for a file and put the stamp before .old.
  ASSERT_TRUE(
      SetFileAttributesW(stamp::W(hidden), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
  arguments += L" " + Quoted(hidden);
  expected.push_back(u"backup.old[20030314164208]");

  const Outcome run = RunProgram(dovrel, arguments, L"Form1");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(run.boxes.empty());
  // expected was filled in item order, while the comparison goes by position.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(docs.path()), expected);
}

// An empty file selects a default pattern, which the first case shows in full. The others give the
// same kind of text as UTF-8 with a byte order mark, as UTF-16 and in code page 932. One line end
// after the pattern is dropped.
TEST(DovrelCommandLine, ReadsEverySettingsEncodingAndFallsBackOnEmptyText) {
  const std::string pattern1 = stamp::ToUtf8(texts::kPattern1);
  // The byte order mark of little-endian UTF-16; the loop below therefore writes the low byte
  // first, so U+0079 goes in as 79 00.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(texts::kPattern4)) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  struct Case {
    std::string settings;
    const char16_t* stamped;
  } cases[] = {
      {"", u"a[2003／03／14_16：42：08].txt"},
      {"\xEF\xBB\xBF" + pattern1 + "\r\n", u"a[2003年03月14日16時42分08秒].txt"},
      {utf16, u"a[2003-03-14-16-42-08].txt"},
      {"yyyy\x94\x4Emm", u"a[2003年03].txt"},  // code page 932, as older files were written
  };
  for (const Case& c : cases) {
    Installed dovrel(u"Dovrel");
    // The bytes are written as they stand, without a byte order mark or line end added, so each
    // case controls the encoding in full.
    dovrel.WriteSettings(c.settings);
    TempFolder docs(u"docs");
    SetMarch14(MakeFile(docs / u"a.txt"));
    const Outcome run = RunProgram(dovrel, Quoted(docs / u"a.txt"), L"Form1");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(NamesIn(docs.path()), Names{c.stamped});
  }
}

// A missing file and a forbidden text have different messages. A slash is forbidden, and so is a
// second line end, although a single one is accepted elsewhere. After the message the window opens
// so that a pattern can be chosen.
TEST(DovrelCommandLine, UnusableSettingsShowTheirMessageThenTheWindow) {
  struct Case {
    // Tells a missing file from an empty one: an empty file is valid and selects the default
    // pattern.
    bool write;
    std::string settings;
    const char16_t* message;
  } cases[] = {
      {false, "", texts::kSettingsMissing},
      {true, "yyyy/mm/dd", texts::kSettingsForbidden},
      {true, "yyyy\r\n\r\n", texts::kSettingsForbidden},
  };
  for (const Case& c : cases) {
    Installed dovrel(u"Dovrel");
    if (c.write) dovrel.WriteSettings(c.settings);
    TempFolder docs(u"docs");
    MakeFile(docs / u"a.txt");
    MakeFile(docs / u"b.txt");
    driver::Process process;
    // The overload with a process is used because the window stays open and is closed further
    // down. The third argument, x, names nothing that exists.
    const Outcome run =
        RunProgram(dovrel, Quoted(docs / u"a.txt") + L" " + Quoted(docs / u"b.txt") + L" x",
                   process, L"Form1");
    EXPECT_TRUE(run.windowShown);
    // One box for three arguments: unusable settings end the run before the paths are tried, so x
    // is not reported either.
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].title, u"Dovrel");
    EXPECT_EQ(run.boxes[0].text, c.message);
    EXPECT_FALSE(run.boxes[0].icon);
    EXPECT_EQ(NamesIn(docs.path()), (Names{u"a.txt", u"b.txt"}));
    // Nothing was renamed: closed, the window ends the program with 1.
    HWND form = driver::WaitWindow(process.Id(), L"Form1", nullptr, 5000);
    ASSERT_NE(form, nullptr);
    driver::Close(form);
    EXPECT_EQ(driver::WaitExit(process, 10000), std::optional<DWORD>(1));
  }
}

TEST(DovrelCommandLine, NoArgumentShowsTheWindowWithoutAMessage) {
  Installed dovrel(u"Dovrel");  // no settings file: it is not read
  // A command line of spaces alone counts as no argument. With no settings file here, reading it
  // would bring up the missing-settings message and fail the check for boxes.
  for (const wchar_t* arguments : {L"", L"   "}) {
    const Outcome run = RunProgram(dovrel, arguments, L"Form1");
    EXPECT_TRUE(run.windowShown);
    EXPECT_TRUE(run.boxes.empty());
  }
}

// Two paths fail between two good ones: gone.txt does not exist, and the new name of taken.txt is
// already in use. The run goes through to c.txt, then shows one report and ends without opening
// the window.
TEST(DovrelCommandLine, AFailingPathIsReportedAndTheRestAreStamped) {
  Installed dovrel(u"Dovrel");
  dovrel.WriteSettings("yyyymmddhhnnss");
  TempFolder docs(u"docs");
  for (const char16_t* name : {u"a.txt", u"taken.txt", u"c.txt"})
    SetMarch14(MakeFile(docs / name, "mine"));
  // Its content differs from that of taken.txt, so an overwrite would show.
  MakeFile(docs / u"taken[20030314164208].txt", "theirs");
  const Outcome run =
      RunProgram(dovrel,
                 Quoted(docs / u"a.txt") + L" " + Quoted(docs / u"gone.txt") + L" " +
                     Quoted(docs / u"taken.txt") + L" " + Quoted(docs / u"c.txt"),
                 L"Form1");
  EXPECT_TRUE(run.exited);
  EXPECT_NE(run.exitCode, 0u);
  EXPECT_FALSE(run.windowShown);
  EXPECT_EQ(NamesIn(docs.path()), (Names{u"a[20030314164208].txt", u"c[20030314164208].txt",
                                         u"taken.txt", u"taken[20030314164208].txt"}));
  EXPECT_EQ(ContentOf(docs / u"taken.txt"), "mine");
  EXPECT_EQ(ContentOf(docs / u"taken[20030314164208].txt"), "theirs");
  ASSERT_EQ(run.boxes.size(), 1u);
  const Box& report = run.boxes[0];
  EXPECT_EQ(report.title, u"Dovrel");
  EXPECT_TRUE(report.icon);
  EXPECT_TRUE(report.text.starts_with(texts::kRenameFailed));
  // The positions in the text are compared because failures must be listed in command-line order.
  const std::size_t gone = report.text.find(docs / u"gone.txt");
  const std::size_t taken = report.text.find(docs / u"taken.txt");
  EXPECT_NE(gone, Text::npos) << stamp::ToUtf8(report.text);
  EXPECT_NE(taken, Text::npos);
  EXPECT_LT(gone, taken);
  // A path that was stamped must not turn up in the report.
  EXPECT_EQ(report.text.find(docs / u"a.txt"), Text::npos);
}

TEST(DovrelCommandLine, PathsBeyondTheOldLimit) {
  Installed dovrel(u"Dovrel");
  dovrel.WriteSettings("yyyymmddhhnnss");
  TempFolder docs(u"docs");
  // Built one level at a time. The two folder names, the file name and three backslashes make 256
  // characters, to which the length of the docs path is added.
  const Text deep = MakeFolder(MakeFolder(docs / Text(120, u'a')) + u"\\" + Text(120, u'b'));
  const Text file = MakeFile(deep + u"\\long name.txt");
  // Guards the fixture: with a path inside the limit the test would pass without testing anything.
  ASSERT_GT(file.size(), 260u);
  SetMarch14(file);
  const Outcome run = RunProgram(dovrel, Quoted(file), L"Form1");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(NamesIn(deep), Names{u"long name[20030314164208].txt"});
}

// Kestrin reads the clock: its stamp must be one of the seconds between two readings taken
// around the run.
bool StampedWithin(const Text& name, const std::vector<Text>& stamps) {
  // Uses the first bracket of each kind, so the name may hold only the stamp's pair. In
  // a[2003].txt they stand at 1 and 6, and 6 - 1 - 1 gives the 4 characters between them.
  const std::size_t open = name.find(u'['), close = name.find(u']');
  if (open == Text::npos || close == Text::npos || close < open) return false;
  return std::find(stamps.begin(), stamps.end(), name.substr(open + 1, close - open - 1)) !=
         stamps.end();
}

TEST(KestrinCommandLine, StampsTheCurrentDateTime) {
  Installed kestrin(u"Kestrin");
  kestrin.WriteSettings("yyyymmddhhnnss");
  TempFolder docs(u"docs");
  // The file's own time lies in 2003, so a stamp made from it instead of the clock would not be
  // among the accepted ones.
  SetMarch14(MakeFile(docs / u"a.txt"));
  // The readings enclose the run, which may cross a second; the stamp of any second from before to
  // after is accepted.
  const SYSTEMTIME before = UtcNow();
  const Outcome run = RunProgram(kestrin, Quoted(docs / u"a.txt"), L"Form1");
  const SYSTEMTIME after = UtcNow();
  EXPECT_EQ(run.exitCode, 0u);
  const Names names = NamesIn(docs.path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(StampedWithin(names[0], LocalStampsBetween(before, after, u"yyyymmddhhnnss")))
      << stamp::ToUtf8(names[0]);
}

// Each path may get a different second, so the names are checked one by one against the seconds
// between the drop and the end of the batch.
TEST(KestrinWindow, StampsEachDroppedPathWithTheTimeItIsHandled) {
  Installed kestrin(u"Kestrin");
  kestrin.WriteSettings("yyyymmddhhnnss");
  TempFolder docs(u"docs");
  driver::Process process;
  ASSERT_TRUE(RunProgram(kestrin, L"", process, L"Form1").windowShown);
  HWND form = driver::WaitWindow(process.Id(), L"Form1", nullptr, 5000);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(FromWide(driver::WindowText(form)), u"Kestrin");
  std::vector<std::wstring> paths;
  for (const char16_t* name : {u"a.txt", u"b.txt", u"c"}) {
    SetMarch14(MakeFile(docs / name));
    paths.push_back(Wide(docs / name));
  }
  const SYSTEMTIME before = UtcNow();
  ASSERT_EQ(driver::DropOn(driver::ControlById(form, stamp::kForm1Frame), paths),
            driver::Drop::Delivered);
  EXPECT_TRUE(Settle(process, form).empty());
  // The second reading is taken only after Settle, when the last path has been handled.
  const std::vector<Text> stamps = LocalStampsBetween(before, UtcNow(), u"yyyymmddhhnnss");
  const Names names = NamesIn(docs.path());
  ASSERT_EQ(names.size(), 3u);
  for (const Text& name : names) {
    EXPECT_TRUE(StampedWithin(name, stamps)) << stamp::ToUtf8(name);
  }
}

// The drop route, on the real window.
class Form1Window : public testing::Test {
 protected:
  // Called by each test instead of SetUp, so that a test can start without a settings file or
  // check its session first. A fatal check that fails here returns from Open only.
  void Open(bool withSettings = true) {
    if (withSettings) dovrel_.WriteSettings("yyyymmddhhnnss");
    const Outcome run = RunProgram(dovrel_, L"", process_, L"Form1");
    ASSERT_TRUE(run.windowShown);
    form_ = driver::WaitWindow(process_.Id(), L"Form1", nullptr, 5000);
    ASSERT_NE(form_, nullptr);
    frame_ = driver::ControlById(form_, stamp::kForm1Frame);
    ASSERT_NE(frame_, nullptr) << driver::DescribeWindow(form_);
  }
  // Returns only when the batch is done, with its boxes already answered. Tests that look at a
  // running batch or an open report call the driver themselves.
  std::vector<Box> DropOnFrame(const std::vector<Text>& paths) {
    return DropAndSettle(process_, form_, frame_, paths);
  }

  // A long drop's files: f0000.txt, f0001.txt, ..., with the fixtures' time, which Dovrel
  // stamps as FileName(i, u"[20030314164208]").
  static Text FileName(unsigned i, const char16_t* inserted = u"") {
    // The number has four digits, so 7 gives f0007.txt, and with a stamp inserted
    // f0007[20030314164208].txt.
    return u"f" + stamp::Decimal(i, 4) + inserted + u".txt";
  }
  // Paths are returned in the order of their numbers; the test that closes the window midway
  // relies on that to find where the drop stopped.
  std::vector<std::wstring> MakeLongDrop(unsigned files) {
    std::vector<std::wstring> paths;
    for (unsigned i = 0; i < files; ++i) {
      const Text path = MakeFile(docs_ / FileName(i));
      SetMarch14(path);
      paths.push_back(Wide(path));
    }
    return paths;
  }

  // A drop in which many long paths fail, each new name taken by a folder, and one path of
  // 2,000 characters that names nothing: the report lists every one in order, inside the work
  // area, under a heading that counts them; the long path takes at most two thirds of the work
  // area, so that every reason stays in view beside its path.
  void ExpectReportOfManyLongFailuresInsideTheWorkArea() {
    constexpr unsigned kFailing = 21;
    std::vector<std::wstring> paths;
    for (unsigned i = 0; i + 1 < kFailing; ++i) {
      const Text name =
          u"Quarterly results of the northern region, revised after the audit "
          u"and approved by the board " +
          stamp::Decimal(i, 2);
      const Text path = MakeFile(docs_ / (name + u".txt"));
      SetMarch14(path);
      MakeFolder(docs_ / (name + u"[20030314164208].txt"));
      paths.push_back(Wide(path));
    }
    Text deep = docs_.path();
    while (deep.size() < 2000) deep += u"\\" + Text(200, u'x');
    paths.push_back(Wide(deep + u"\\photo.jpg"));
    ASSERT_EQ(driver::DropOn(frame_, paths), driver::Drop::Delivered);
    const auto report = driver::WaitMessageBox(process_.Id(), kRunTimeoutMs);
    ASSERT_TRUE(report.has_value());
    const RECT rect = driver::ScreenRect(report->hwnd);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    HWND list = GetDlgItem(report->hwnd, stamp::kReportFirstListId);
    const LRESULT pathColumn = SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0);
    const LRESULT reasonColumn = SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0);
    RECT listClient{};
    GetClientRect(list, &listClient);
    Answer(*report);
    ASSERT_TRUE(report->isReport);
    ASSERT_EQ(report->sections.size(), 1u);
    EXPECT_EQ(FromWide(report->sections[0].heading),
              stamp::texts::kRenameFailed + Text(u"(21 件)"));
    EXPECT_GT(pathColumn, 0);
    EXPECT_LE(pathColumn, (work.right - work.left) * 2 / 3);
    EXPECT_LE(pathColumn + reasonColumn, listClient.right) << "every reason stays in view";
    ASSERT_EQ(report->sections[0].rows.size(), kFailing);
    for (unsigned i = 0; i < kFailing; ++i) {
      EXPECT_TRUE(ShowsPath(report->sections[0].rows[i].first, FromWide(paths[i])));
    }
    EXPECT_GE(rect.left, work.left);
    EXPECT_GE(rect.top, work.top);
    EXPECT_LE(rect.right, work.right);
    EXPECT_LE(rect.bottom, work.bottom);
  }

  // process_ comes after the two folders and is therefore destroyed before them. The space in the
  // name of docs_ puts it into the path of every file made there.
  Installed dovrel_{u"Dovrel"};
  TempFolder docs_{u"My Documents"};
  driver::Process process_;
  HWND form_ = nullptr;
  HWND frame_ = nullptr;
};

// The height of a line of the system's message font at dpi, as the programs draw captions.
int MessageLineHeight(UINT dpi) {
  // The height is read from a device context with the font selected. The old font must be put back
  // before the new one is deleted, as a font must not be deleted while it is selected.
  HFONT font = stamp::CreateMessageFont(dpi);
  HDC dc = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return metrics.tmHeight;
}

// The 設定 button holds a line of the message font inside its focus rectangle (three pixels in
// at 96 DPI): it keeps its right and top edges and grows down, and the client area with it, by
// the room the layout leaves below it.
struct SettingsButton {
  // In the form's client pixels; clientHeight is the form's height once the button has grown.
  RECT rect;
  LONG clientHeight;
};
// Takes the button as the layout draws it and returns it with the room its caption needs. With a
// drawn button from 200 to 217, a client height of 219 and a line of 16, the height is 16 + 6 =
// 22, the bottom 222 and the client height 224. A line that fits leaves everything as drawn.
SettingsButton GrownSettingsButton(UINT dpi, RECT drawn, LONG clientHeight) {
  // At 144 DPI this is 4.5, which MulDiv rounds to 5.
  const int inset = MulDiv(3, static_cast<int>(dpi), 96);
  const LONG height = std::max<LONG>(drawn.bottom - drawn.top, MessageLineHeight(dpi) + 2 * inset);
  const RECT grown{drawn.left, drawn.top, drawn.right, drawn.top + height};
  // What lay below the drawn button, clientHeight - drawn.bottom, is kept below the grown one.
  return {grown, std::max(clientHeight, grown.bottom + (clientHeight - drawn.bottom))};
}

TEST_F(Form1Window, LaysOutItsControlsAtNinetySixDpi) {
  Open();
  const SettingsButton settings = GrownSettingsButton(96, {256, 200, 256 + 49, 200 + 17}, 219);
  EXPECT_EQ(driver::ClientSize(form_).cx, 312);
  EXPECT_EQ(driver::ClientSize(form_).cy, settings.clientHeight);
  // The Part's controls, and the result line inside the frame, empty before the first batch.
  const std::vector<driver::ControlInfo> controls = driver::Controls(form_);
  ASSERT_EQ(controls.size(), 3u) << driver::DescribeWindow(form_);
  struct Expected {
    int id;
    const wchar_t* className;
    const char16_t* caption;
    RECT rect;
  } expected[] = {
      {stamp::kForm1Frame, L"Button", texts::kDropHere, {16, 16, 16 + 273, 16 + 177}},
      {stamp::kForm1Settings, L"Button", texts::kSettingsButton, settings.rect},
      {stamp::kResultLineId, L"Static", u"", {24, 38, 24 + 257, 38 + 147}},
  };
  for (const Expected& e : expected) {
    const driver::ControlInfo c = driver::Describe(driver::ControlById(form_, e.id));
    EXPECT_EQ(CompareStringOrdinal(c.className.c_str(), -1, e.className, -1, TRUE), CSTR_EQUAL);
    EXPECT_EQ(FromWide(c.caption), e.caption);
    EXPECT_EQ((std::array{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}),
              (std::array{e.rect.left, e.rect.top, e.rect.right, e.rect.bottom}));
  }
  EXPECT_EQ(driver::Style(form_) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(FromWide(driver::WindowText(form_)), u"Dovrel");
}

TEST_F(Form1Window, OnlyTheFrameTakesDrops) {
  Open();
  const RECT frame = driver::ScreenRect(frame_);
  // The result line over the frame lets the drop through to it, with a text or without.
  const POINT middle{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
  EXPECT_EQ(driver::DropTargetAt(middle), frame_);
  const Text dropped = MakeFile(docs_ / u"a.txt");
  SetMarch14(dropped);
  EXPECT_EQ(driver::DropAt(middle, {Wide(dropped)}), driver::Drop::Delivered);
  EXPECT_TRUE(Settle(process_, form_).empty());
  EXPECT_EQ(NamesIn(docs_.path()), Names{u"a[20030314164208].txt"});
  RemoveTree(docs_ / u"a[20030314164208].txt");
  EXPECT_EQ(driver::DropTargetAt(middle), frame_);
  const RECT button = driver::ScreenRect(driver::ControlById(form_, stamp::kForm1Settings));
  const RECT form = driver::ScreenRect(form_);
  for (const POINT outside :
       {POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2},
        POINT{form.left + 4, form.bottom - 4}}) {
    const Text file = MakeFile(docs_ / u"a.txt");
    EXPECT_EQ(driver::DropAt(outside, {Wide(file)}), driver::Drop::Refused);
    EXPECT_TRUE(Settle(process_, form_).empty());
    EXPECT_EQ(NamesIn(docs_.path()), Names{u"a.txt"});
    RemoveTree(file);
  }
}

TEST_F(Form1Window, StampsEveryDroppedPathAndStaysOpen) {
  Open();
  const Text a = MakeFile(docs_ / u"a.txt");
  const Text folder = MakeFolder(docs_ / u"old.files");
  // Two folder names of 130 characters put the file inside beyond 260.
  const Text deep = MakeFolder(MakeFolder(docs_ / Text(130, u'x')) + u"\\" + Text(130, u'y'));
  const Text longFile = MakeFile(deep + u"\\z.txt");
  for (const Text& p : {a, folder, longFile}) SetMarch14(p);
  EXPECT_TRUE(DropOnFrame({a, folder, longFile}).empty());
  EXPECT_EQ(NamesIn(docs_.path()),
            (Names{u"a[20030314164208].txt", u"old.files[20030314164208]", Text(130, u'x')}));
  EXPECT_EQ(NamesIn(deep), Names{u"z[20030314164208].txt"});
  EXPECT_TRUE(process_.Running());
  // A second drop on the same window: the stamped name takes a second stamp.
  EXPECT_TRUE(DropOnFrame({docs_ / u"a[20030314164208].txt"}).empty());
  EXPECT_TRUE(Exists(docs_ / u"a[20030314164208][20030314164208].txt"));
  // A drop with no path changes nothing and shows nothing.
  const std::vector<Box> none = DropOnFrame({});
  // The text of the first box is added to the message only if there is one; indexing an empty list
  // must be avoided.
  EXPECT_TRUE(none.empty()) << (none.empty() ? "" : stamp::ToUtf8(none[0].text));
  EXPECT_EQ(NamesIn(docs_.path()).size(), 3u);
}

// The same window stamps two drops, with the settings file rewritten between them. If the program
// kept the first pattern, b would get a stamp that begins with the year.
TEST_F(Form1Window, SettingsRewrittenBetweenPathsCountFromTheNextPath) {
  Open();
  const Text a = MakeFile(docs_ / u"a.txt"), b = MakeFile(docs_ / u"b.txt");
  SetMarch14(a);
  SetMarch14(b);
  EXPECT_TRUE(DropOnFrame({a}).empty());
  // Rewritten in place with a text of the same length: only its time tells it changed.
  HANDLE h = CreateFileW(stamp::W(dovrel_.settingsPath()), GENERIC_WRITE, 0, nullptr,
                         TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Opened without sharing, so this also fails if the program still holds its settings file.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // Both patterns have 14 characters, so the size of the file does not change. WriteSettings would
  // remove the file and make a new one; here it stays the same file.
  WriteFile(h, "ddmmyyyyhhnnss", 14, &written, nullptr);
  CloseHandle(h);
  EXPECT_TRUE(DropOnFrame({b}).empty());
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"a[20030314164208].txt", u"b[14032003164208].txt"}));
}

// A first-time user dropping many files before choosing a pattern answers one box, not one a
// file; the report lists the paths left unchanged with the same message.
TEST_F(Form1Window, MissingSettingsShowOneBoxADropAndTheReportListsEveryPath) {
  Open(false);
  std::vector<Text> paths;
  // Every path the batch left is listed with the settings file's problem, the first too.
  Text rest = u"次の項目の名前を変更できませんでした。(25 件)\r\n";
  for (unsigned i = 1; i <= 25; ++i) {
    paths.push_back(MakeFile(docs_ / (u"f" + stamp::Decimal(i, 2) + u".txt")));
    rest += u"\r\n" + paths.back() + u": " + texts::kSettingsMissing;
  }
  SetMarch14(paths[0]);
  const std::vector<Box> boxes = DropOnFrame(paths);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, texts::kSettingsMissing);
  EXPECT_EQ(boxes[0].title, u"Dovrel");
  EXPECT_FALSE(boxes[0].icon);
  EXPECT_EQ(boxes[1].title, u"Dovrel");
  EXPECT_TRUE(boxes[1].icon);
  EXPECT_EQ(boxes[1].text, rest);
  EXPECT_EQ(NamesIn(docs_.path()).size(), paths.size());
  EXPECT_TRUE(Exists(paths[0]));
  // A drop of one path: its box alone. Settings written meanwhile count from the next path on.
  EXPECT_EQ(DropOnFrame({paths[0]}).size(), 1u);
  dovrel_.WriteSettings("yyyy");
  EXPECT_TRUE(DropOnFrame({paths[0]}).empty());
  EXPECT_TRUE(Exists(docs_ / u"f01[2003].txt"));
  EXPECT_TRUE(process_.Running());
}

// A long drop runs on its own thread: the window is back in its message loop while the drop is
// still at work, the Settings button waits for it, and every path is then stamped.
TEST_F(Form1Window, TheWindowKeepsAnsweringWhileALongDropRuns) {
  Open();
  constexpr unsigned kFiles = 2000;
  const std::vector<std::wstring> paths = MakeLongDrop(kFiles);
  HWND button = driver::ControlById(form_, stamp::kForm1Settings);
  ASSERT_EQ(driver::DropOn(frame_, paths), driver::Drop::Delivered);
  ASSERT_TRUE(driver::WaitIdle(form_, kRunTimeoutMs));
  const bool running = driver::BatchRunning(form_);
  const bool buttonEnabled = IsWindowEnabled(button);
  std::size_t stampedByThen = 0;
  for (const Text& name : NamesIn(docs_.path())) stampedByThen += name.find(u'[') != Text::npos;
  EXPECT_TRUE(running);
  EXPECT_FALSE(buttonEnabled);
  EXPECT_LT(stampedByThen, kFiles);

  EXPECT_TRUE(Settle(process_, form_).empty());
  for (unsigned i = 0; i < kFiles; ++i) {
    EXPECT_TRUE(Exists(docs_ / FileName(i, u"[20030314164208]"))) << i;
  }
  EXPECT_TRUE(IsWindowEnabled(button));
  EXPECT_EQ(driver::Controls(form_).size(), 3u) << driver::DescribeWindow(form_);
  EXPECT_EQ(FromWide(driver::WindowText(driver::ControlById(form_, stamp::kResultLineId))),
            u"2,000 件の名前を変更しました。元に戻す: Ctrl+Z");
}

// Esc during a long drop stops it after the path in hand: the paths before it are stamped in the
// shell's order, the rest left and counted in the result line, no box comes, the window stays
// and answers, and Ctrl+Z takes back exactly what was stamped.
TEST_F(Form1Window, EscStopsALongDropAndCtrlZTakesBackWhatItRenamed) {
  Open();
  constexpr unsigned kFiles = 20000;
  const std::vector<std::wstring> paths = MakeLongDrop(kFiles);
  ASSERT_EQ(driver::DropOn(frame_, paths), driver::Drop::Delivered);
  ASSERT_TRUE(driver::WaitIdle(form_, kRunTimeoutMs));
  ASSERT_TRUE(driver::BatchRunning(form_));
  // Once the batch has begun its renames (it reads every item's facts first).
  for (const ULONGLONG until = GetTickCount64() + kRunTimeoutMs;
       !Exists(docs_ / FileName(0, u"[20030314164208]")) && GetTickCount64() < until;) {
    Sleep(5);
  }
  ASSERT_TRUE(driver::PressKey(form_, VK_ESCAPE));
  EXPECT_TRUE(Settle(process_, form_).empty()) << "a stop shows no box";
  EXPECT_TRUE(driver::WaitIdle(form_, 5000)) << "the window answers";
  EXPECT_FALSE(driver::BatchRunning(form_));
  EXPECT_TRUE(process_.Running());

  unsigned stamped = 0;
  while (stamped < kFiles && Exists(docs_ / FileName(stamped, u"[20030314164208]"))) ++stamped;
  EXPECT_GT(stamped, 0u);
  ASSERT_LT(stamped, kFiles) << "stopped before the end";
  const Names after = NamesIn(docs_.path());
  ASSERT_EQ(after.size(), std::size_t{kFiles});
  EXPECT_EQ(static_cast<unsigned>(
                std::count_if(after.begin(), after.end(),
                              [](const Text& name) { return name.find(u'[') != Text::npos; })),
            stamped)
      << "the stamped ones come first in the shell's order; the rest are as they were";
  HWND line = driver::ControlById(form_, stamp::kResultLineId);
  EXPECT_EQ(FromWide(driver::WindowText(line)), u"中止しました。" + stamp::GroupedDecimal(stamped) +
                                                    u" 件の名前を変更しました。" +
                                                    stamp::GroupedDecimal(kFiles - stamped) +
                                                    u" 件は変更せずに残しました。元に戻す: Ctrl+Z");

  ASSERT_TRUE(driver::PressChord(form_, {VK_CONTROL, 'Z'}));
  EXPECT_TRUE(Settle(process_, form_).empty());
  for (unsigned i = 0; i < kFiles; i += 997) EXPECT_TRUE(Exists(docs_ / FileName(i))) << i;
  const Names back = NamesIn(docs_.path());
  EXPECT_EQ(std::count_if(back.begin(), back.end(),
                          [](const Text& name) { return name.find(u'[') != Text::npos; }),
            0);
  EXPECT_EQ(back.size(), std::size_t{kFiles});
  EXPECT_EQ(FromWide(driver::WindowText(line)),
            stamp::GroupedDecimal(stamped) + u" 件を元に戻しました。やり直し: Ctrl+Y");
}

// Closed while a long drop runs: the drop stops after the path in hand, the paths before it are
// stamped in the shell's order and every later one is left as it was, the report counts those,
// and the program ends.
TEST_F(Form1Window, ClosingDuringALongDropStopsAfterThePathInHand) {
  Open();
  constexpr unsigned kFiles = 2000;
  const std::vector<std::wstring> paths = MakeLongDrop(kFiles);
  ASSERT_EQ(driver::DropOn(frame_, paths), driver::Drop::Delivered);
  ASSERT_TRUE(driver::WaitIdle(form_, kRunTimeoutMs));
  ASSERT_TRUE(driver::BatchRunning(form_));
  driver::Close(form_);

  const auto report = driver::WaitMessageBox(process_.Id(), kRunTimeoutMs);
  ASSERT_TRUE(report.has_value());
  unsigned stamped = 0;
  while (stamped < kFiles && Exists(docs_ / FileName(stamped, u"[20030314164208]"))) {
    ++stamped;
  }
  for (unsigned i = stamped; i < kFiles; ++i) {
    EXPECT_TRUE(Exists(docs_ / FileName(i))) << i;
  }
  EXPECT_EQ(NamesIn(docs_.path()).size(), std::size_t{kFiles});
  EXPECT_LT(stamped, kFiles);
  const Box answered = Answer(*report);
  EXPECT_EQ(answered.text, u"ウィンドウが閉じられたため、" +
                               stamp::GroupedDecimal(kFiles - stamped) +
                               u" 件の項目は変更せずに残しました。");
  EXPECT_EQ(driver::WaitExit(process_, kRunTimeoutMs), std::optional<DWORD>(0));
}

// The failing path stands between two good ones. It appears in one report at the end of the drop,
// and the window stays open.
TEST_F(Form1Window, AFailedRenameIsReportedOnceAndTheDropGoesOn) {
  Open();
  const Text a = MakeFile(docs_ / u"a.txt"), b = MakeFile(docs_ / u"b.txt", "mine"),
             c = MakeFile(docs_ / u"c.txt");
  for (const Text& p : {a, b, c}) SetMarch14(p);
  MakeFolder(docs_ / u"b[20030314164208].txt");  // the new name is taken by a folder
  const std::vector<Box> boxes = DropOnFrame({a, b, c});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].icon);
  EXPECT_NE(boxes[0].text.find(b), Text::npos);
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"a[20030314164208].txt", u"b.txt",
                                          u"b[20030314164208].txt", u"c[20030314164208].txt"}));
  // The file kept both its name and its content.
  EXPECT_EQ(ContentOf(b), "mine");
  EXPECT_TRUE(process_.Running());
}

// An older drag source hands its paths over in the ANSI code page: each is read on its own, and
// one that cannot be decoded is reported with U+FFFD in place of its bytes, and never renamed.
TEST_F(Form1Window, AnAnsiDropReportsTheNameItCannotDecode) {
  Open();
  const Text a = MakeFile(docs_ / u"日付.txt");
  SetMarch14(a);
  const std::string folder = Ansi(docs_.path());
  ASSERT_EQ(driver::DropAnsiOn(frame_, {folder + "\\\x93\xfa\x95t.txt", folder + "\\b\x82.txt"}),
            driver::Drop::Delivered);
  const std::vector<Box> boxes = Settle(process_, form_);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"次の項目の名前を変更できませんでした。\r\n\r\n" +
                               docs_ / u"b\uFFFD.txt" + u": " +
                               stamp::ErrorText(stamp::kErrorNoUnicodeTranslation));
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"日付[20030314164208].txt"}));
}

TEST_F(Form1Window, TheReportOfManyLongFailuresFitsTheScreen) {
  Open();
  ExpectReportOfManyLongFailuresInsideTheWorkArea();
}

// The button has the focus as soon as the window is active, and Space presses it, so the settings
// open without the mouse.
TEST_F(Form1Window, SettingsButtonTakesTabAndSpace) {
  Open();
  HWND button = driver::ControlById(form_, stamp::kForm1Settings);
  ASSERT_TRUE(driver::Activate(form_));
  EXPECT_EQ(FocusOnceSettled(form_, button), button);
  ASSERT_TRUE(driver::PressKey(form_, VK_TAB));
  driver::WaitIdle(form_, 5000);
  EXPECT_EQ(driver::FocusedControl(form_), button);  // the only stop
  ASSERT_TRUE(driver::PressKey(form_, VK_SPACE));
  EXPECT_NE(driver::WaitWindow(process_.Id(), L"Form2", nullptr, 5000), nullptr);
}

// At another DPI the same tables give larger, crisp layouts. A new DPI takes effect at the next
// logon, so these run in a session of their own that starts at 144 DPI (ctest's e2e_high_dpi).
class HighDpi : public Form1Window {
 protected:
  // Checks only the session; the window is opened by the test itself. The fatal failure keeps the
  // body from running at another DPI, where its sizes would be wrong.
  void SetUp() override {
    ASSERT_EQ(driver::SessionDpi(), 144u) << "run in a session started at 144 DPI: "
                                             "ctest --preset windows -R e2e_high_dpi";
  }
};

TEST_F(HighDpi, LayoutsScaleWithTheWindowsDpi) {
  Open();
  const SettingsButton settings = GrownSettingsButton(144, {384, 300, 384 + 74, 300 + 26}, 329);
  EXPECT_EQ(driver::ClientSize(form_).cx, 468);
  EXPECT_EQ(driver::ClientSize(form_).cy, settings.clientHeight);
  const driver::ControlInfo button =
      driver::Describe(driver::ControlById(form_, stamp::kForm1Settings));
  EXPECT_EQ((std::array{button.rect.left, button.rect.top, button.rect.right, button.rect.bottom}),
            (std::array{settings.rect.left, settings.rect.top, settings.rect.right,
                        settings.rect.bottom}));
  const driver::ControlInfo frame = driver::Describe(frame_);
  EXPECT_EQ((std::array{frame.rect.left, frame.rect.top, frame.rect.right, frame.rect.bottom}),
            (std::array{24L, 24L, 24L + 410, 24L + 266}));
  ASSERT_TRUE(driver::Click(driver::ControlById(form_, stamp::kForm1Settings)));
  HWND form2 = driver::WaitWindow(process_.Id(), L"Form2", nullptr, 5000);
  ASSERT_NE(form2, nullptr);
  EXPECT_GE(driver::ClientSize(form2).cx, 468);  // as wide as its list and example need
  EXPECT_EQ(driver::ClientSize(form2).cy, 320);  // 3195 twips: 319.5 rounds up
}

TEST_F(HighDpi, TheReportOfManyLongFailuresFitsTheScreen) {
  Open();
  ExpectReportOfManyLongFailuresInsideTheWorkArea();
}

// The settings window, opened from Form1.
class Form2Window : public Form1Window {
 protected:
  void OpenSettings(bool withSettings = true) {
    Open(withSettings);
    ASSERT_TRUE(driver::Click(driver::ControlById(form_, stamp::kForm1Settings)));
    form2_ = driver::WaitWindow(process_.Id(), L"Form2", nullptr, 5000);
    ASSERT_NE(form2_, nullptr);
    list_ = driver::ControlById(form2_, stamp::kForm2List);
    ASSERT_NE(list_, nullptr);
  }
  HWND form2_ = nullptr;
  HWND list_ = nullptr;
};

// The Part's controls in their places; the list grown right and down to hold its items (the
// platform tests measure them at each DPI), and Form2 with it.
TEST_F(Form2Window, ListsTheFourPatternsWithThePatternInUseSelected) {
  OpenSettings();
  EXPECT_EQ(FromWide(driver::WindowText(form2_)), texts::kSettingsCaption);
  EXPECT_GE(driver::ClientSize(form2_).cx, 312);
  EXPECT_EQ(driver::ClientSize(form2_).cy, 213);
  EXPECT_FALSE(IsWindowEnabled(form_));
  const driver::ControlInfo label =
      driver::Describe(driver::ControlById(form2_, stamp::kForm2Label));
  EXPECT_EQ(FromWide(label.caption), texts::kChoosePattern);
  EXPECT_EQ((std::array{label.rect.left, label.rect.top, label.rect.right, label.rect.bottom}),
            (std::array{16L, 16L, 169L, 33L}));
  const driver::ControlInfo list = driver::Describe(list_);
  EXPECT_EQ((std::array{list.rect.left, list.rect.top}), (std::array{72L, 40L}));
  EXPECT_GE(list.rect.right, 241L);
  EXPECT_EQ(list.rect.bottom, 128L);
  EXPECT_EQ(driver::Style(list_) & (WS_VSCROLL | WS_HSCROLL), 0);
  const driver::ControlInfo save = driver::Describe(driver::ControlById(form2_, stamp::kForm2Save));
  EXPECT_EQ(FromWide(save.caption), texts::kSave);
  EXPECT_EQ((std::array{save.rect.left, save.rect.top, save.rect.right, save.rect.bottom}),
            (std::array{232L, 136L, 305L, 161L}));
  const std::vector<std::wstring> items = driver::ListItems(list_);
  ASSERT_EQ(items.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(FromWide(items[i]), stamp::kOfferedPatterns[i]);
  EXPECT_EQ(driver::ListSelection(list_), 2);
  // Closed and opened again: four items again, the same selected, and the file untouched.
  driver::Close(form2_);
  for (int i = 0; i < 100 && IsWindow(form2_); ++i) Sleep(20);
  EXPECT_FALSE(IsWindow(form2_));
  EXPECT_TRUE(IsWindowEnabled(form_));
  ASSERT_TRUE(driver::Click(driver::ControlById(form_, stamp::kForm1Settings)));
  form2_ = driver::WaitWindow(process_.Id(), L"Form2", nullptr, 5000);
  ASSERT_NE(form2_, nullptr);
  list_ = driver::ControlById(form2_, stamp::kForm2List);
  EXPECT_EQ(driver::ListItems(list_).size(), 4u);
  EXPECT_EQ(driver::ListSelection(list_), 2);
  EXPECT_EQ(ContentOf(dovrel_.settingsPath()), "yyyymmddhhnnss");
}

// Each time it opens, Form2 selects the pattern the settings file holds and shows what it gives;
// nothing for a missing or empty file or another text. The example follows the selection.
TEST_F(Form2Window, OpensOnThePatternInUseAndShowsWhatItGives) {
  OpenSettings();
  driver::Close(form2_);
  for (int i = 0; i < 100 && IsWindow(form2_); ++i) Sleep(20);
  struct Case {
    std::optional<std::string> file;  // none: no file
    int selected;
    const char16_t* example;
  };
  const Case cases[] = {
      {stamp::ToUtf8(texts::kPattern1), 0, u"例: report[2003年03月14日16時42分08秒].txt"},
      {stamp::ToUtf8(texts::kPattern2), 1, u"例: report[2003／03／14_16：42：08].txt"},
      {"yyyymmddhhnnss", 2, u"例: report[20030314164208].txt"},
      {"yyyy-mm-dd-hh-nn-ss\r\n", 3, u"例: report[2003-03-14-16-42-08].txt"},
      {std::nullopt, -1, u""},
      {"", -1, u""},
      {"yyyy.mm.dd", -1, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? *c.file : "(no file)");
    RemoveTree(dovrel_.settingsPath());
    if (c.file) dovrel_.WriteSettings(*c.file);
    ASSERT_TRUE(driver::Click(driver::ControlById(form_, stamp::kForm1Settings)));
    form2_ = driver::WaitWindow(process_.Id(), L"Form2", nullptr, 5000);
    ASSERT_NE(form2_, nullptr);
    list_ = driver::ControlById(form2_, stamp::kForm2List);
    HWND example = driver::ControlById(form2_, stamp::kForm2Example);
    EXPECT_EQ(driver::ListSelection(list_), c.selected);
    EXPECT_EQ(FromWide(driver::WindowText(example)), c.example);
    // A click on the last item shows its example.
    ASSERT_TRUE(driver::SelectListItem(list_, 3));
    driver::WaitIdle(form2_, 5000);
    EXPECT_EQ(FromWide(driver::WindowText(example)), u"例: report[2003-03-14-16-42-08].txt");
    driver::Close(form2_);
    for (int i = 0; i < 100 && IsWindow(form2_); ++i) Sleep(20);
    ASSERT_FALSE(IsWindow(form2_));
  }
}

// 設定 is the main window's default button: Enter, Enter saves what was in use, not pattern 1.
TEST_F(Form2Window, EnterTwiceKeepsThePatternInUse) {
  dovrel_.WriteSettings("yyyy-mm-dd-hh-nn-ss");
  Open(false);
  ASSERT_TRUE(driver::Activate(form_));
  HWND settings = driver::ControlById(form_, stamp::kForm1Settings);
  EXPECT_EQ(FocusOnceSettled(form_, settings), settings);
  ASSERT_TRUE(driver::PressKey(form_, VK_RETURN));
  form2_ = driver::WaitWindow(process_.Id(), L"Form2", nullptr, 5000);
  ASSERT_NE(form2_, nullptr);
  ASSERT_TRUE(driver::Activate(form2_));
  ASSERT_TRUE(driver::PressKey(form2_, VK_RETURN));
  ASSERT_TRUE(driver::WaitExit(process_, 10000).has_value());
  EXPECT_EQ(ContentOf(dovrel_.settingsPath()), "yyyy-mm-dd-hh-nn-ss");
}

TEST_F(Form2Window, SaveWritesTheSelectedPatternAndEndsTheProgram) {
  OpenSettings();
  // Longer than the pattern that replaces it, so a save that did not shorten the file would leave
  // a tail behind.
  dovrel_.WriteSettings("a much longer older setting");
  // Rows count from 0, so this is the third pattern, yyyymmddhhnnss.
  ASSERT_TRUE(driver::SelectListItem(list_, 2));
  driver::WaitIdle(form2_, 5000);
  ASSERT_TRUE(driver::Click(driver::ControlById(form2_, stamp::kForm2Save)));
  const auto code = driver::WaitExit(process_, 10000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0u);
  EXPECT_EQ(ContentOf(dovrel_.settingsPath()), "yyyymmddhhnnss");
  // Nothing else may be left beside the program, such as a temporary file from saving.
  EXPECT_EQ(NamesIn(dovrel_.folder().path()), (Names{u"Dovrel.exe", stamp::kSettingsFileName}));
}

TEST_F(Form2Window, SaveWithoutASelectionWritesTheFirstPattern) {
  dovrel_.WriteSettings("yyyy.mm.dd");  // no pattern of the list: none selected
  OpenSettings(false);
  EXPECT_EQ(driver::ListSelection(list_), -1);
  ASSERT_TRUE(driver::Click(driver::ControlById(form2_, stamp::kForm2Save)));
  ASSERT_TRUE(driver::WaitExit(process_, 10000).has_value());
  EXPECT_EQ(ContentOf(dovrel_.settingsPath()), stamp::ToUtf8(texts::kPattern1));
}

TEST_F(Form2Window, KeyboardTabEnterAndEsc) {
  OpenSettings();
  HWND save = driver::ControlById(form2_, stamp::kForm2Save);
  ASSERT_TRUE(driver::Activate(form2_));
  EXPECT_EQ(FocusOnceSettled(form2_, list_), list_);
  ASSERT_TRUE(driver::PressKey(form2_, VK_TAB));
  driver::WaitIdle(form2_, 5000);
  EXPECT_EQ(driver::FocusedControl(form2_), save);
  ASSERT_TRUE(driver::PressKey(form2_, VK_TAB));
  driver::WaitIdle(form2_, 5000);
  EXPECT_EQ(driver::FocusedControl(form2_), list_);
  // Esc closes like the close button.
  ASSERT_TRUE(driver::PressKey(form2_, VK_ESCAPE));
  for (int i = 0; i < 100 && IsWindow(form2_); ++i) Sleep(20);
  EXPECT_FALSE(IsWindow(form2_));
  EXPECT_TRUE(process_.Running());
  // Form1: the Settings button takes the focus and Enter presses it; in Form2, Down moves from
  // the pattern in use (the third) to the fourth and Enter saves.
  ASSERT_TRUE(driver::Activate(form_));
  HWND settings = driver::ControlById(form_, stamp::kForm1Settings);
  EXPECT_EQ(FocusOnceSettled(form_, settings), settings);
  ASSERT_TRUE(driver::PressKey(form_, VK_RETURN));
  form2_ = driver::WaitWindow(process_.Id(), L"Form2", nullptr, 5000);
  ASSERT_NE(form2_, nullptr);
  ASSERT_TRUE(driver::Activate(form2_));
  ASSERT_TRUE(driver::PressKey(form2_, VK_DOWN));
  driver::WaitIdle(form2_, 5000);
  ASSERT_TRUE(driver::PressKey(form2_, VK_RETURN));
  ASSERT_TRUE(driver::WaitExit(process_, 10000).has_value());
  EXPECT_EQ(ContentOf(dovrel_.settingsPath()), stamp::ToUtf8(texts::kPattern4));
}

// A failed save must not end the program as a good one does: the settings window stays open for
// another try.
TEST_F(Form2Window, SaveThatCannotWriteSaysWhyAndStaysOpen) {
  OpenSettings();
  RemoveTree(dovrel_.settingsPath());
  MakeFolder(dovrel_.settingsPath());  // a folder where the file should go
  ASSERT_TRUE(driver::SelectListItem(list_, 3));
  ASSERT_TRUE(driver::Click(driver::ControlById(form2_, stamp::kForm2Save)));
  const std::vector<Box> boxes = Settle(process_, form2_);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, u"Dovrel");
  // The message begins with the failure text and the path, each on a line of its own.
  EXPECT_TRUE(boxes[0].text.starts_with(Text(texts::kSaveFailed) + u"\r\n" +
                                        dovrel_.settingsPath() + u"\r\n"));
  // The 4 stands for the two line ends. A longer text means that a reason follows the path; its
  // wording is the system's and is not compared.
  EXPECT_GT(boxes[0].text.size(),
            Text(texts::kSaveFailed).size() + dovrel_.settingsPath().size() + 4);
  EXPECT_TRUE(IsWindow(form2_));
  EXPECT_TRUE(process_.Running());
  // The second name is the folder put there by the test. Nothing replaced it, and the failed save
  // left nothing beside it.
  EXPECT_EQ(NamesIn(dovrel_.folder().path()), (Names{u"Dovrel.exe", stamp::kSettingsFileName}));
}

}  // namespace
}  // namespace e2e
