// Ombrast end to end under Wine, and the round trip from Dovrel's stamp back to the name.
#include <gtest/gtest.h>

#include "window/removal_form.h"
#include "session_win.h"
#include "core/batch.h"
#include "core/decimal.h"
#include "win/error_text_win.h"
#include "win/long_names_win.h"
#include "core/layout.h"
#include "core/texts.h"
#include "core/utf.h"
#include "stamps/stamp.h"

namespace e2e {
namespace {

using namespace stamp::testing_win;
namespace texts = stamp::texts;
using Names = std::vector<Text>;

// Checks the name-stripping program by running a real copy of it and comparing the names left on
// disk with a sorted list. The command-line tests pass quoted paths, run the program to its end
// and look at its exit code and boxes. The window tests share a fixture that starts the program
// without arguments and finds its window and frame. Where the state during a batch matters, a test
// leaves the message box unanswered, because the batch stands still until then. The last test runs
// two programs in turn over one folder for each offered pattern.
std::wstring Arguments(const std::vector<Text>& paths) {
  std::wstring line;
  for (const Text& p : paths) line += (line.empty() ? L"" : L" ") + Quoted(p);
  return line;
}

// Also checks that each box is the plain "no date" message without an icon. A box of another kind
// fails the test, but its title is still returned, so the caller's comparison shows which name it
// was about.
std::vector<Text> Titles(const std::vector<Box>& boxes) {
  std::vector<Text> titles;
  for (const Box& box : boxes) {
    EXPECT_EQ(box.text, texts::kNoDate);
    EXPECT_FALSE(box.icon);
    titles.push_back(box.title);
  }
  return titles;
}

TEST(OmbrastCommandLine, TakesOutTheLastStampOfEachName) {
  Installed ombrast(u"Ombrast");
  TempFolder docs(u"docs");
  const Text bracketed = MakeFolder(docs / u"old[2001]");
  struct Item {
    Text path;
    bool folder;
    Text stripped;
  } items[] = {
      {docs / u"r1[2003／03／14_16：42：08].txt", false, u"r1.txt"},
      {docs / u"r2[20030314164208].txt", false, u"r2.txt"},
      {docs / u"r3[2003年03月14日16時42分08秒].txt", false, u"r3.txt"},
      {docs / u"README[2003-03-14-16-42-08]", false, u"README"},
      {docs / u"photos[2003-03-14-16-42-08]", true, u"photos"},
      {docs / u"two[2003／03／14_16：42：08][2003／03／18_09：00：00].txt", false,
       u"two[2003／03／14_16：42：08].txt"},
      {docs / u"draft[old] notes[20030314164208].txt", false, u"draft[old] notes.txt"},
      {docs / u"a[1]b]c.txt", false, u"ac.txt"},
      {bracketed + u"\\notes[20030314164208].txt", false, u"old[2001]\\notes.txt"},
  };
  std::vector<Text> paths;
  // The bracketed folder is not itself passed to the program, only a file inside it, so it must
  // keep its name.
  Names expected{u"old[2001]"};
  for (const Item& item : items) {
    // An empty path means the item could not be made; the test stops here rather than run the
    // program on an incomplete set.
    ASSERT_FALSE((item.folder ? MakeFolder(item.path) : MakeFile(item.path)).empty());
    paths.push_back(item.path);
    // An item whose expected name holds a backslash lies in the subfolder. It is left out of this
    // list and checked by the separate listing at the end.
    if (item.stripped.find(u'\\') == Text::npos) expected.push_back(item.stripped);
  }
  const Outcome run = RunProgram(ombrast, Arguments(paths), L"Ombrast");
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(run.windowShown);
  EXPECT_TRUE(run.boxes.empty());
  // The names were gathered in the table's order, but the vectors are compared element by element,
  // so they are sorted first.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(docs.path()), expected);
  EXPECT_EQ(NamesIn(bracketed), Names{u"notes.txt"});
}

// The first name without a stamp has its box; the others are listed when the batch ends.
TEST(OmbrastCommandLine, ShowsTheFirstNameWithoutAStampByItsLongNameAndListsTheRest) {
  Installed ombrast(u"Ombrast");
  TempFolder docs(u"docs");
  const Text noted = MakeFile(docs / u"notes (old).txt");
  const Text first = MakeFile(docs / u"first[1].txt");
  // An opening bracket that is never closed is no stamp, and neither is the pair in the next name,
  // where the closing bracket comes before the opening one.
  const Text open = MakeFile(docs / u"notes[draft.txt");
  const Text reversed = MakeFile(docs / u"a]b[c.txt");
  // Only the folder's name has a bracket pair here. The file must count as having no stamp, and
  // the folder must not be renamed in its place.
  const Text inFolder = MakeFile(MakeFolder(docs / u"old[2001]") + u"\\notes.txt");
  const Text third = MakeFile(docs / u"third[3].txt");
  const Text last = MakeFile(docs / u"last.txt");
  // The short form on the command line; the message names the long one.
  const Outcome run = RunProgram(
      ombrast,
      Wide(ShortForm(noted)) + L" " + Arguments({first, open, reversed, inFolder, third, last}),
      L"Ombrast");
  EXPECT_TRUE(run.exited);
  EXPECT_NE(run.exitCode, 0u);
  EXPECT_FALSE(run.windowShown);
  // One box for the first name without a stamp, then the closing report.
  ASSERT_EQ(run.boxes.size(), 2u);
  EXPECT_EQ(Titles({run.boxes[0]}), std::vector<Text>{u"notes (old).txt"});
  Text rest = u"次の項目の名前を変更できませんでした。(5 件)\r\n";
  // Seven paths were passed and two of them, first[1].txt and third[3].txt, have a stamp, which
  // leaves the five that the heading counts. The name that had its own box is among them.
  for (const Text& path : {noted, open, reversed, inFolder, last}) {
    rest += u"\r\n" + path + u": 日付がありません";
  }
  EXPECT_EQ(run.boxes[1].title, u"Ombrast");
  EXPECT_TRUE(run.boxes[1].icon);
  EXPECT_EQ(run.boxes[1].text, rest);
  EXPECT_EQ(NamesIn(docs.path()),
            (Names{u"a]b[c.txt", u"first.txt", u"last.txt", u"notes (old).txt", u"notes[draft.txt",
                   u"old[2001]", u"third.txt"}));
  EXPECT_EQ(NamesIn(docs / u"old[2001]"), Names{u"notes.txt"});
}

TEST(OmbrastCommandLine, AFailedRenameInTheMiddleIsReportedAndTheRestGoOn) {
  Installed ombrast(u"Ombrast");
  TempFolder docs(u"docs");
  const Text a = MakeFile(docs / u"a[1].txt");
  // The two files get different contents, so that the checks at the end can tell a refused rename
  // from one that replaced b.txt.
  const Text b = MakeFile(docs / u"b[1].txt", "stamped");
  MakeFile(docs / u"b.txt", "plain");
  const Text whole = MakeFile(docs / u"[2003-03-14-16-42-08]");  // the stamp is the whole name
  const Text c = MakeFile(docs / u"c[1].txt");
  const Outcome run = RunProgram(ombrast, Arguments({a, b, whole, c}), L"Ombrast");
  EXPECT_NE(run.exitCode, 0u);
  // Both failing names do have a stamp, so no box comes up for a single name; the report at the
  // end is the only one.
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].title, u"Ombrast");
  EXPECT_TRUE(run.boxes[0].icon);
  EXPECT_NE(run.boxes[0].text.find(b), Text::npos);
  EXPECT_NE(run.boxes[0].text.find(whole), Text::npos);
  EXPECT_EQ(NamesIn(docs.path()),
            (Names{u"[2003-03-14-16-42-08]", u"a.txt", u"b.txt", u"b[1].txt", u"c.txt"}));
  EXPECT_EQ(ContentOf(docs / u"b.txt"), "plain");
  EXPECT_EQ(ContentOf(b), "stamped");
}

class OmbrastWindow : public testing::Test {
 protected:
  // A failed ASSERT here keeps googletest from running the test body, so the tests can use window_
  // and frame_ without checking them for null.
  void SetUp() override {
    const Outcome run = RunProgram(ombrast_, L"", process_, L"Ombrast");
    ASSERT_TRUE(run.windowShown);
    ASSERT_TRUE(run.boxes.empty());
    // RunProgram tells only that the window is there, not its handle, so it is looked up again by
    // its class.
    window_ = driver::WaitWindow(process_.Id(), L"Ombrast", nullptr, 5000);
    ASSERT_NE(window_, nullptr);
    frame_ = driver::ControlById(window_, stamp::kOmbrastFrame);
    ASSERT_NE(frame_, nullptr);
  }
  // Returns once no batch is left, with the boxes answered on the way. Tests that must see a box
  // while it is open call driver::DropOn instead.
  std::vector<Box> DropOnFrame(const std::vector<Text>& paths) {
    return DropAndSettle(process_, window_, frame_, paths);
  }

  // Members are destroyed in reverse order, so process_ goes before the two folders that it was
  // working with.
  Installed ombrast_{u"Ombrast"};
  TempFolder docs_{u"docs"};
  driver::Process process_;
  HWND window_ = nullptr;
  HWND frame_ = nullptr;
};

TEST_F(OmbrastWindow, LaysOutItsFrameAndTakesDropsOnItOnly) {
  EXPECT_EQ(FromWide(driver::WindowText(window_)), u"Ombrast");
  EXPECT_EQ(driver::ClientSize(window_).cx, 312);
  EXPECT_EQ(driver::ClientSize(window_).cy, 215);
  // The frame, and inside it the line that tells the last batch's result, empty before the first.
  const std::vector<driver::ControlInfo> controls = driver::Controls(window_);
  ASSERT_EQ(controls.size(), 2u);
  const driver::ControlInfo framed = driver::Describe(frame_);
  EXPECT_EQ(FromWide(framed.caption), texts::kDropHere);
  EXPECT_EQ((std::array{framed.rect.left, framed.rect.top, framed.rect.right, framed.rect.bottom}),
            (std::array{16L, 8L, 297L, 201L}));
  // The line lies within the frame: 8 pixels in from the left, right and bottom edges (24 - 16,
  // 297 - 289, 201 - 193) and 22 below the top (30 - 8).
  const driver::ControlInfo line =
      driver::Describe(driver::ControlById(window_, stamp::kResultLineId));
  EXPECT_EQ(FromWide(line.caption), u"");
  EXPECT_EQ((std::array{line.rect.left, line.rect.top, line.rect.right, line.rect.bottom}),
            (std::array{24L, 30L, 289L, 193L}));
  EXPECT_EQ(driver::Style(window_) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  const RECT frame = driver::ScreenRect(frame_);
  // Ten pixels above the frame's bottom is 201 - 10 = 191 in the window, which is inside the
  // result line (30 to 193). The drop must reach the frame there too.
  EXPECT_EQ(driver::DropTargetAt({(frame.left + frame.right) / 2, frame.bottom - 10}), frame_);
  const RECT window = driver::ScreenRect(window_);
  // The frame ends 15 pixels short of the client area's right edge (312 - 297), so this corner is
  // outside it and must take no drop.
  EXPECT_EQ(driver::DropTargetAt({window.right - 5, window.bottom - 5}), nullptr);
}

TEST_F(OmbrastWindow, StripsEveryDroppedPathInOrderAndStaysOpen) {
  const Text a = MakeFile(docs_ / u"a[20030314164208].txt");
  const Text folder = MakeFolder(docs_ / u"photos[2003-03-14-16-42-08]");
  // One drop takes out one stamp: this name becomes two[1].txt first, and two.txt only when it is
  // dropped again under its new name.
  const Text two = MakeFile(docs_ / u"two[1][2].txt");
  EXPECT_TRUE(DropOnFrame({a, folder, two}).empty());
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"a.txt", u"photos", u"two[1].txt"}));
  // Dropped again, the remaining stamp goes too.
  EXPECT_TRUE(DropOnFrame({docs_ / u"two[1].txt"}).empty());
  EXPECT_TRUE(Exists(docs_ / u"two.txt"));
  EXPECT_TRUE(process_.Running());
}

TEST_F(OmbrastWindow, ChecksEachDroppedNameAndReportsFailuresAtTheEnd) {
  const Text plain = MakeFile(docs_ / u"notes.txt");
  const Text inFolder = MakeFile(MakeFolder(docs_ / u"old[2001]") + u"\\n.txt");
  const Text reversed = MakeFile(docs_ / u"a]b[c.txt");
  const Text taken = MakeFile(docs_ / u"t[1].txt");
  // A folder that has the new name blocks the rename of t[1].txt just as a file would.
  MakeFolder(docs_ / u"t.txt");
  const Text good = MakeFile(docs_ / u"g[1].txt");
  // The order matters: notes.txt is the first name without a stamp, so it gets the single box,
  // while the later failures appear only in the report. The good name comes last to show that the
  // batch goes on after them.
  const std::vector<Box> boxes = DropOnFrame({plain, inFolder, taken, reversed, good});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Titles({boxes[0]}), std::vector<Text>{u"notes.txt"});
  EXPECT_EQ(boxes[1].title, u"Ombrast");
  EXPECT_TRUE(boxes[1].icon);
  EXPECT_NE(boxes[1].text.find(taken), Text::npos);
  for (const Text& path : {inFolder, reversed}) {
    EXPECT_NE(boxes[1].text.find(path + texts::kReasonSeparator + texts::kNoDate), Text::npos);
  }
  EXPECT_EQ(NamesIn(docs_.path()),
            (Names{u"a]b[c.txt", u"g.txt", u"notes.txt", u"old[2001]", u"t.txt", u"t[1].txt"}));
  EXPECT_EQ(NamesIn(docs_ / u"old[2001]"), Names{u"n.txt"});
  EXPECT_TRUE(process_.Running());
}

// Many names without a stamp in one drop: one box for the first, nothing renamed, and the report
// lists every one of them, the first too, in the drop's order, under a heading that counts
// them; its copy holds the heading and them all.
TEST_F(OmbrastWindow, ADropOfManyNamesWithoutAStampShowsOneBoxAndListsThemAll) {
  std::vector<Text> paths;
  std::vector<std::wstring> wide;
  const Text heading = texts::kRenameFailed + Text(u"(300 件)");
  Text copied = heading + u"\r\n";
  // The numbers are padded to three digits, from n001 to n300, so the names have one length and
  // the first box must be for n001.txt.
  for (unsigned i = 1; i <= 300; ++i) {
    paths.push_back(MakeFile(docs_ / (u"n" + stamp::Decimal(i, 3) + u".txt")));
    wide.push_back(Wide(paths.back()));
    // In the copy a tab parts the path from its reason and each row ends with a line break, unlike
    // the report's text in the other tests, where a colon stands between them.
    copied += paths.back() + u"\t" + texts::kNoDate + u"\r\n";
  }
  // Dropped without settling, since Settle would answer the report before its copy could be taken.
  ASSERT_EQ(driver::DropOn(frame_, wide), driver::Drop::Delivered);
  const auto box = driver::WaitMessageBox(process_.Id(), kRunTimeoutMs);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(Titles({Answer(*box)}), std::vector<Text>{u"n001.txt"});
  const auto report = driver::WaitMessageBox(process_.Id(), kRunTimeoutMs);
  ASSERT_TRUE(report.has_value());
  // The copy is made by the report window itself, so it has to be taken before Answer closes that
  // window.
  const Text copy = CopyOfReport(report->hwnd);
  Answer(*report);
  // A failed ASSERT leaves the test at once; placed after Answer, it does not leave the report
  // standing open.
  ASSERT_TRUE(report->isReport);
  EXPECT_EQ(FromWide(report->title), u"Ombrast");
  ASSERT_EQ(report->sections.size(), 1u);
  EXPECT_EQ(FromWide(report->sections[0].heading), heading);
  ASSERT_EQ(report->sections[0].rows.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(FromWide(report->sections[0].rows[i].first), paths[i]);
    EXPECT_EQ(FromWide(report->sections[0].rows[i].second), texts::kNoDate);
  }
  EXPECT_EQ(copy, copied);
  // After the box and the report nothing more may come up.
  EXPECT_TRUE(Settle(process_, window_).empty());
  EXPECT_EQ(NamesIn(docs_.path()).size(), paths.size());
  for (const Text& path : paths) EXPECT_TRUE(Exists(path));
}

// A batch held by its box: its progress shows inside the frame, a drop made meanwhile waits its
// turn untouched, and is then handled whole.
TEST_F(OmbrastWindow, ADropDuringABatchWaitsItsTurnWhileTheBatchShowsItsProgress) {
  TempFolder second(u"second");
  // This name has no stamp and is dropped first, so its box stops the batch before any path is
  // finished.
  const Text plain = MakeFile(docs_ / u"plain.txt");
  const Text a = MakeFile(docs_ / u"a[1].txt"), b = MakeFile(docs_ / u"b[1].txt");
  const Text c = MakeFile(second / u"c[1].txt"), d = MakeFile(second / u"d[1].txt");
  ASSERT_EQ(driver::DropOn(frame_, {Wide(plain), Wide(a), Wide(b)}), driver::Drop::Delivered);
  const auto box = driver::WaitMessageBox(process_.Id(), kRunTimeoutMs);
  ASSERT_TRUE(box.has_value());
  // The box may stand over the middle of the frame: the second drop goes in near its corner.
  const RECT frame = driver::ScreenRect(frame_);
  ASSERT_EQ(driver::DropAt({frame.left + 12, frame.top + 24}, {Wide(c), Wide(d)}),
            driver::Drop::Delivered);
  ASSERT_TRUE(driver::WaitIdle(window_, kRunTimeoutMs));

  HWND bar = driver::ControlById(window_, stamp::kProgressBarId);
  HWND count = driver::ControlById(window_, stamp::kProgressCountId);
  ASSERT_NE(bar, nullptr) << driver::DescribeWindow(window_);
  ASSERT_NE(count, nullptr);
  // The bar may appear a little after the box, so it is polled for. The loop also ends at the time
  // limit, and the check below it then fails.
  for (const ULONGLONG until = GetTickCount64() + kRunTimeoutMs;
       !IsWindowVisible(bar) && GetTickCount64() < until;) {
    Sleep(20);
  }
  EXPECT_TRUE(IsWindowVisible(bar));
  // Nothing of the first drop is finished while its first path waits for an answer. The total is
  // 3, so the two paths of the second drop are not counted in.
  EXPECT_EQ(FromWide(driver::WindowText(count)), stamp::ProgressText(0, 3));
  const RECT barRect = driver::ScreenRect(bar), countRect = driver::ScreenRect(count);
  for (const RECT& r : {barRect, countRect}) {
    EXPECT_TRUE(r.left > frame.left && r.right < frame.right && r.top > frame.top &&
                r.bottom < frame.bottom);
  }
  EXPECT_EQ(NamesIn(second.path()), (Names{u"c[1].txt", u"d[1].txt"}));

  EXPECT_EQ(Answer(*box).title, u"plain.txt");
  // Settles both batches. No further box is expected, as the four remaining names all have a
  // stamp.
  EXPECT_TRUE(Settle(process_, window_).empty());
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"a.txt", u"b.txt", u"plain.txt"}));
  EXPECT_EQ(NamesIn(second.path()), (Names{u"c.txt", u"d.txt"}));
  // The idle window is as it was: its frame, and the line that tells the last batch's result.
  EXPECT_EQ(driver::Controls(window_).size(), 2u) << driver::DescribeWindow(window_);
  EXPECT_TRUE(process_.Running());
}

// Closed while a batch runs, the window stops after the path in hand: the rest of the batch and
// the drops behind it are left as they are, the report counts them, and the program ends.
TEST_F(OmbrastWindow, ClosingDuringABatchLeavesTheRestUnchangedAndReportsIt) {
  TempFolder second(u"second");
  // The order sets the outcome: a[1].txt is renamed before plain.txt brings up the box, and b and
  // c are still to come when the window is closed.
  const Text a = MakeFile(docs_ / u"a[1].txt"), plain = MakeFile(docs_ / u"plain.txt");
  const Text b = MakeFile(docs_ / u"b[1].txt"), c = MakeFile(docs_ / u"c[1].txt");
  const Text d = MakeFile(second / u"d[1].txt"), e = MakeFile(second / u"e[1].txt");
  ASSERT_EQ(driver::DropOn(frame_, {Wide(a), Wide(plain), Wide(b), Wide(c)}),
            driver::Drop::Delivered);
  const auto box = driver::WaitMessageBox(process_.Id(), kRunTimeoutMs);
  ASSERT_TRUE(box.has_value());
  const RECT frame = driver::ScreenRect(frame_);
  ASSERT_EQ(driver::DropAt({frame.left + 12, frame.top + 24}, {Wide(d), Wide(e)}),
            driver::Drop::Delivered);
  ASSERT_TRUE(driver::WaitIdle(window_, kRunTimeoutMs));
  driver::Close(window_);
  ASSERT_TRUE(driver::WaitIdle(window_, kRunTimeoutMs));
  EXPECT_TRUE(IsWindow(window_));  // it waits for the path in hand
  // This answer ends the path in hand, and only then can the program give its report and exit.
  EXPECT_EQ(Answer(*box).title, u"plain.txt");

  const auto report = driver::WaitMessageBox(process_.Id(), kRunTimeoutMs);
  ASSERT_TRUE(report.has_value());
  // The four items left are b and c from the first drop and d and e from the second. The heading
  // has no number here because only one name failed; with five it read "(5 件)".
  const Box answered = Answer(*report);
  // Every path left unchanged is listed, the one its own box showed too.
  EXPECT_EQ(answered.text, u"次の項目の名前を変更できませんでした。\r\n\r\n" + plain +
                               u": 日付がありません\r\n\r\n"
                               u"ウィンドウが閉じられたため、4 件の項目は変更せずに残しました。");
  EXPECT_EQ(answered.title, u"Ombrast");
  // The exit code is 0 although a name failed and others were left, unlike a command-line run with
  // failures.
  EXPECT_EQ(driver::WaitExit(process_, kRunTimeoutMs), std::optional<DWORD>(0));
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"a.txt", u"b[1].txt", u"c[1].txt", u"plain.txt"}));
  EXPECT_EQ(NamesIn(second.path()), (Names{u"d[1].txt", u"e[1].txt"}));
}

// Dovrel stamps, Ombrast takes the stamp out: every name without brackets comes back exactly.
TEST(RoundTrip, EveryNameComesBackForEveryPattern) {
  // No name here may hold a square bracket: a bracket is what shows below that a name was stamped.
  // They cover several dots, a leading dot, no extension, double spaces, a surrogate pair, a
  // combining accent and right-to-left text.
  const char16_t* names[] = {
      u"a.b.c.txt",
      u"with  two spaces.txt",
      u"日本語のファイル.txt",
      u"Ωmega ☃ 😀.tar.gz",
      u".profile",
      u"README",
      u"e\u0301 combining.txt",
      u"שלום.txt",
  };
  Installed ombrast(u"Ombrast");
  // Each pattern gets a fresh Dovrel with its own settings and a fresh folder, so nothing carries
  // over from the pattern before.
  for (const std::u16string_view pattern : stamp::kOfferedPatterns) {
    Installed dovrel(u"Dovrel");
    dovrel.WriteSettings(stamp::ToUtf8(pattern));
    TempFolder docs(u"docs");
    std::vector<Text> paths;
    Names original;
    for (const char16_t* name : names) {
      // Each file contains its own name, so the last check can tell a file that got its name back
      // from two files that changed places.
      paths.push_back(MakeFile(docs / name, stamp::ToUtf8(name)));
      original.push_back(name);
    }
    // A folder with a dot in its name: the part after the dot must survive the round trip as well.
    paths.push_back(MakeFolder(docs / u"my.folder"));
    original.push_back(u"my.folder");
    // Fixed times, so that the stamps are the same on every day the test runs.
    for (const Text& path : paths) ASSERT_TRUE(SetModified(path, 2003, 3, 14, 15, 42, 8));
    std::sort(original.begin(), original.end());
    const Outcome stamped = RunProgram(dovrel, Arguments(paths), L"Form1");
    EXPECT_EQ(stamped.exitCode, 0u);
    const Names stampedNames = NamesIn(docs.path());
    // The same number of names as before means that no file was lost or replaced by stamping.
    EXPECT_EQ(stampedNames.size(), original.size());
    std::vector<Text> stampedPaths;
    for (const Text& n : stampedNames) {
      EXPECT_NE(n.find(u'['), Text::npos) << stamp::ToUtf8(n);
      stampedPaths.push_back(docs / n);
    }
    const Outcome removed = RunProgram(ombrast, Arguments(stampedPaths), L"Ombrast");
    EXPECT_EQ(removed.exitCode, 0u);
    EXPECT_TRUE(removed.boxes.empty());
    EXPECT_EQ(NamesIn(docs.path()), original) << stamp::ToUtf8(pattern);
    for (const char16_t* name : names) EXPECT_EQ(ContentOf(docs / name), stamp::ToUtf8(name));
  }
}

}  // namespace
}  // namespace e2e
