// A batch as one job end to end under Wine: a folder and what it holds renamed in one batch, and
// every way a batch could be cut short (a close, the settings' Save, a quit, the end of the
// session, messages from other programs) leaving each item renamed exactly or unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "window/removal_form.h"
#include "programs_win.h"
#include "session_win.h"
#include "core/batch.h"
#include "core/decimal.h"
#include "win/error_text_win.h"
#include "core/layout.h"
#include "core/texts.h"
#include "win/system_function_win.h"
#include "core/utf.h"
#include "window/stamp_forms.h"

namespace e2e {
namespace {

using namespace stamp::testing_win;
namespace texts = stamp::texts;
using Names = std::vector<Text>;
using stamp::NameOf;

std::wstring Arguments(const std::vector<Text>& paths) {
  std::wstring line;
  for (const Text& p : paths) line += (line.empty() ? L"" : L" ") + Quoted(p);
  return line;
}

// A program's main window, started without arguments.
struct Window {
  driver::Process process;
  HWND form = nullptr;
  HWND frame = nullptr;
};

void OpenWindow(const Installed& program, const wchar_t* className, int frameId, Window& w) {
  const Outcome run = RunProgram(program, L"", w.process, className);
  ASSERT_TRUE(run.windowShown);
  w.form = driver::WaitWindow(w.process.Id(), className, nullptr, 5000);
  ASSERT_NE(w.form, nullptr);
  w.frame = driver::ControlById(w.form, frameId);
  ASSERT_NE(w.frame, nullptr);
}

// name is base + "[" + 14 digits + "]" + ext: a stamp of the current time in the fixtures'
// pattern, whatever the time is.
bool StampedNow(const Text& name, const Text& base, const Text& ext) {
  if (name.size() != base.size() + 16 + ext.size() || !name.starts_with(base + u"[") ||
      !name.ends_with(u"]" + ext)) {
    return false;
  }
  const Text digits = name.substr(base.size() + 1, 14);
  return std::all_of(digits.begin(), digits.end(),
                     [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Every item of the tree below root, "\"-separated, sorted.
void Walk(const Text& root, const Text& below, Names& out) {
  for (const Text& name : NamesIn(below.empty() ? root : root + u"\\" + below)) {
    const Text path = below.empty() ? name : below + u"\\" + name;
    out.push_back(path);
    const DWORD attributes = GetFileAttributesW(stamp::W(Exact(root + u"\\" + path)));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      Walk(root, path, out);
    }
  }
}
Names TreeBelow(const Text& root) {
  Names out;
  Walk(root, u"", out);
  return out;
}

// A folder, a folder in it and a file in that, each with a time of its own (winter, UTC+1):
// album 2003, disc 2004, t.txt 2005.
constexpr char16_t kFileStamped[] = u"更新日時 (2005／02／02 10：00：00)";  // t.txt's, listed apart
void MakeAlbum(const Text& root, bool stamped) {
  const Text album = MakeFolder(root + (stamped ? u"\\album[1]" : u"\\album"));
  const Text disc = MakeFolder(album + (stamped ? u"\\disc[2]" : u"\\disc"));
  const Text track = MakeFile(disc + (stamped ? u"\\t[3].txt" : u"\\t.txt"));
  ASSERT_TRUE(SetModified(track, 2005, 2, 2, 9, 0, 0));
  ASSERT_TRUE(SetModified(disc, 2004, 1, 10, 8, 0, 0));
  ASSERT_TRUE(SetModified(album, 2003, 3, 14, 15, 42, 8));
}

// The paths of the album in one order, as indices: 0 the album, 1 the disc, 2 the track.
std::vector<Text> AlbumPaths(const Text& root, bool stamped, const std::vector<int>& order) {
  const Text album = root + (stamped ? u"\\album[1]" : u"\\album");
  const Text disc = album + (stamped ? u"\\disc[2]" : u"\\disc");
  const Text track = disc + (stamped ? u"\\t[3].txt" : u"\\t.txt");
  const Text all[] = {album, disc, track};
  std::vector<Text> paths;
  for (const int i : order) paths.push_back(all[i]);
  return paths;
}

// The stamps of the album's own times, in its paths' order, as the program of its own times is
// expected to give them (read before the batch); empty for a program of other times.
std::vector<Text> OwnStamps(Program program, const Text& root, bool stamped) {
  std::vector<Text> stamps;
  for (const Text& path : AlbumPaths(root, stamped, {0, 1, 2})) {
    const std::optional<stamp::DateTime> time = OwnTimeOf(program, path);
    stamps.push_back(time ? u"[" + stamp::WriteDate(*time, u"yyyymmddhhnnss") + u"]" : Text());
  }
  return stamps;
}

// The album's tree after the batch; the disc is renamed only when it was given.
void CheckAlbum(Program program, const Text& root, bool discGiven, const std::vector<Text>& own) {
  const Names tree = TreeBelow(root);
  ASSERT_EQ(tree.size(), 3u);
  const Text album(tree[0]), disc(NameOf(tree[1])), track(NameOf(tree[2]));
  if (!Declared(program).stamps) {
    EXPECT_EQ(album, u"album");
    EXPECT_EQ(disc, discGiven ? u"disc" : u"disc[2]");
    EXPECT_EQ(track, u"t.txt");
  } else if (StampsOwnTime(program)) {
    // Each its own time: the renames inside a folder change the folder's, which must not count.
    ASSERT_EQ(own.size(), 3u);
    for (const Text& stamp : own) ASSERT_FALSE(stamp.empty()) << "an own time unread";
    EXPECT_EQ(album, u"album" + own[0]);
    EXPECT_EQ(disc, discGiven ? u"disc" + own[1] : u"disc");
    EXPECT_EQ(track, u"t" + own[2] + u".txt");
  } else {
    EXPECT_TRUE(StampedNow(album, u"album", u"")) << stamp::ToUtf8(album);
    EXPECT_TRUE(discGiven ? StampedNow(disc, u"disc", u"") : disc == u"disc")
        << stamp::ToUtf8(disc);
    EXPECT_TRUE(StampedNow(track, u"t", u".txt")) << stamp::ToUtf8(track);
  }
}

// Every program the build declares on both routes, a folder given before and after what it
// holds, two levels deep: every item is renamed, with the modification time each its own. A
// program of capture times lists the track (it holds none) and not the folders.
TEST(NestedBatch, AFolderAndWhatItHoldsAreAllRenamedInAnyOrder) {
  const std::vector<std::vector<int>> orders = {{0, 2}, {2, 0}, {0, 1, 2}, {2, 1, 0}, {1, 0, 2}};
  for (const Program program : AllPrograms()) {
    Installed installed(ProgramName(program));
    installed.WriteSettings("yyyymmddhhnnss");
    const bool stamped = !Declared(program).stamps;
    Window window;
    OpenWindow(installed, MainClass(program), FrameId(program), window);
    for (const bool commandLine : {true, false}) {
      for (const std::vector<int>& order : orders) {
        std::string trace =
            stamp::ToUtf8(ProgramName(program)) + (commandLine ? " command line" : " drop");
        for (const int i : order) trace += " " + std::to_string(i);
        SCOPED_TRACE(trace);
        TempFolder root(u"nested");
        MakeAlbum(root.path(), stamped);
        const std::vector<Text> paths = AlbumPaths(root.path(), stamped, order);
        const std::vector<Text> own = OwnStamps(program, root.path(), stamped);
        if (StampedTimeOf(program) == StampedTime::kLastWrite) {
          EXPECT_EQ(own, (std::vector<Text>{u"[20030314164208]", u"[20040110090000]",
                                            u"[20050202100000]"}));
        }
        stamp::PathList fellBack;
        if (DatesOf(program) == Dates::kCapture)
          fellBack.Add(AlbumPaths(root.path(), false, {2})[0], kFileStamped);
        std::vector<Box> boxes;
        if (commandLine) {
          const Outcome run = RunProgram(installed, Arguments(paths), MainClass(program));
          EXPECT_TRUE(run.exited);
          EXPECT_EQ(run.exitCode, 0u);
          boxes = run.boxes;
        } else {
          boxes = DropAndSettle(window.process, window.form, window.frame, paths);
        }
        if (fellBack.empty()) {
          EXPECT_TRUE(boxes.empty());
        } else {
          ASSERT_EQ(boxes.size(), 1u);
          EXPECT_EQ(boxes[0].text, u"次の項目は撮影日時がないため、更新日時を入れました。\r\n\r\n" +
                                       fellBack.listed()[0].path + u": " + kFileStamped);
        }
        CheckAlbum(program, root.path(), order.size() == 3, own);
      }
    }
  }
}

class OmbrastBatch : public testing::Test {
 protected:
  void SetUp() override { OpenWindow(ombrast_, L"Ombrast", stamp::kOmbrastFrame, w_); }
  void Drop(const std::vector<Text>& paths) {
    std::vector<std::wstring> wide;
    for (const Text& p : paths) wide.push_back(Wide(p));
    // Near the frame's corner, where no box of the program stands.
    const RECT frame = driver::ScreenRect(w_.frame);
    ASSERT_EQ(driver::DropAt({frame.left + 12, frame.top + 24}, wide), driver::Drop::Delivered);
    ASSERT_TRUE(driver::WaitIdle(w_.form, kRunTimeoutMs));
  }
  // The batch waits on the box of its name without a stamp.
  driver::MessageBoxInfo BoxFor(const char16_t* name) {
    const auto box = driver::WaitMessageBox(w_.process.Id(), kRunTimeoutMs);
    EXPECT_TRUE(box.has_value());
    if (!box) return {};
    EXPECT_EQ(FromWide(box->title), name);
    return *box;
  }
  // The report of paths a close left, after the name without a stamp that its box showed (the
  // report lists every path left unchanged), if any.
  static stamp::Text LeftReport(std::size_t left, const Text& shown = Text()) {
    const Text note = u"ウィンドウが閉じられたため、" + stamp::GroupedDecimal(left) +
                      u" 件の項目は変更せずに残しました。";
    if (shown.empty()) return note;
    return u"次の項目の名前を変更できませんでした。\r\n\r\n" + shown +
           u": 日付がありません\r\n\r\n" + note;
  }

  Installed ombrast_{u"Ombrast"};
  TempFolder docs_{u"docs"};
  Window w_;
};

// Closed while a box holds the batch: in the middle of it, or at its last path with a drop
// waiting behind it. The paths not reached and the waiting drop are counted, the program ends.
TEST_F(OmbrastBatch, ClosingWhileABoxHoldsTheBatchCountsEveryPathItLeaves) {
  const struct {
    const char* what;
    std::vector<const char16_t*> first;  // "plain.txt" holds the batch
    std::size_t left;
    Names after;
  } cases[] = {
      {"mid-batch",
       {u"a[1].txt", u"plain.txt", u"b[1].txt", u"c[1].txt"},
       4,
       {u"a.txt", u"b[1].txt", u"c[1].txt", u"plain.txt"}},
      {"at the last path", {u"a[1].txt", u"plain.txt"}, 2, {u"a.txt", u"plain.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!w_.process.Running()) SetUp();
    TempFolder docs(u"docs"), second(u"second");
    std::vector<Text> first;
    for (const char16_t* name : c.first) first.push_back(MakeFile(docs / name));
    const Text d = MakeFile(second / u"d[1].txt"), e = MakeFile(second / u"e[1].txt");
    Drop(first);
    const driver::MessageBoxInfo box = BoxFor(u"plain.txt");
    Drop({d, e});
    driver::Close(w_.form);
    ASSERT_TRUE(driver::WaitIdle(w_.form, kRunTimeoutMs));
    EXPECT_TRUE(IsWindow(w_.form));  // it waits for the path in hand
    Answer(box);
    const auto report = driver::WaitMessageBox(w_.process.Id(), kRunTimeoutMs);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(Answer(*report).text, LeftReport(c.left, first[1]));
    EXPECT_EQ(driver::WaitExit(w_.process, kRunTimeoutMs), std::optional<DWORD>(0));
    EXPECT_EQ(NamesIn(docs.path()), c.after);
    EXPECT_EQ(NamesIn(second.path()), (Names{u"d[1].txt", u"e[1].txt"}));
  }
}

// Drops made after the close and a second close: every path is counted in the close's one
// message, and no box of the program goes unanswered; a drop made while that message is up is
// refused (the window is closing) and left as it was.
TEST_F(OmbrastBatch, AfterACloseEveryPathIsCountedAndNoBoxGoesUnanswered) {
  TempFolder late(u"late");
  const Text a = MakeFile(docs_ / u"a[1].txt"), plain = MakeFile(docs_ / u"plain.txt");
  const Text b = MakeFile(docs_ / u"b[1].txt");
  const Text d = MakeFile(late / u"d[1].txt"), e = MakeFile(late / u"e[1].txt"),
             f = MakeFile(late / u"f[1].txt"), g = MakeFile(late / u"g[1].txt");
  Drop({a, plain, b});
  const driver::MessageBoxInfo box = BoxFor(u"plain.txt");
  driver::Close(w_.form);
  Drop({d, e});
  Drop({f});
  driver::Close(w_.form);
  ASSERT_TRUE(driver::WaitIdle(w_.form, kRunTimeoutMs));
  EXPECT_TRUE(IsWindowVisible(box.hwnd));
  Answer(box);

  const auto report = driver::WaitMessageBox(w_.process.Id(), kRunTimeoutMs);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(FromWide(report->text), LeftReport(4, plain));  // b, then d, e and f
  driver::Close(w_.form);
  Drop({g});
  ASSERT_TRUE(driver::WaitIdle(w_.form, kRunTimeoutMs));
  EXPECT_TRUE(IsWindowVisible(report->hwnd)) << "a close never takes a report away unanswered";
  Answer(*report);
  EXPECT_EQ(driver::WaitExit(w_.process, kRunTimeoutMs), std::optional<DWORD>(0));
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"a.txt", u"b[1].txt", u"plain.txt"}));
  EXPECT_EQ(NamesIn(late.path()), (Names{u"d[1].txt", u"e[1].txt", u"f[1].txt", u"g[1].txt"}));
}

// The window's own messages posted by another program, idle and while a box holds a batch,
// change nothing and hang nothing; a pointer in them is never read.
TEST_F(OmbrastBatch, ForeignPrivateMessagesChangeNothing) {
  const auto post = [&] {
    for (const UINT message : {UINT{WM_APP + 1}, UINT{WM_APP + 2}}) {
      PostMessageW(w_.form, message, 0x10, 0xDEADBEEF);
    }
    ASSERT_TRUE(driver::WaitIdle(w_.form, kRunTimeoutMs));
  };
  post();
  EXPECT_FALSE(driver::WaitMessageBox(w_.process.Id(), 200).has_value());
  EXPECT_FALSE(driver::BatchRunning(w_.form));

  const Text a = MakeFile(docs_ / u"a[1].txt"), plain = MakeFile(docs_ / u"plain.txt");
  const Text b = MakeFile(docs_ / u"b[1].txt");
  Drop({a, plain, b});
  const driver::MessageBoxInfo box = BoxFor(u"plain.txt");
  post();
  EXPECT_EQ(driver::TopLevelWindows(w_.process.Id()).size(), 2u) << "one box, not two";
  EXPECT_TRUE(driver::BatchRunning(w_.form));
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"a.txt", u"b[1].txt", u"plain.txt"}));
  Answer(box);
  EXPECT_TRUE(Settle(w_.process, w_.form).empty());
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"a.txt", u"b.txt", u"plain.txt"}));
  EXPECT_TRUE(w_.process.Running());
}

// The session may end when no batch runs; while one does, the window refuses and says why
// where the system keeps such a reason.
TEST_F(OmbrastBatch, TheSessionsEndWaitsForARunningBatch) {
  const auto query = [&] {
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(w_.form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                  SMTO_ABORTIFHUNG, 5000, &answer),
              0);
    return answer;
  };
  EXPECT_EQ(query(), TRUE);
  const Text plain = MakeFile(docs_ / u"plain.txt"), a = MakeFile(docs_ / u"a[1].txt");
  Drop({plain, a});
  const driver::MessageBoxInfo box = BoxFor(u"plain.txt");
  EXPECT_EQ(query(), FALSE);
  using Query = BOOL(WINAPI*)(HWND, LPWSTR, DWORD*);
  const auto reason = stamp::SystemFunction<Query>(L"user32.dll", "ShutdownBlockReasonQuery");
  wchar_t text[256] = {};
  DWORD length = 256;
  if (reason && reason(w_.form, text, &length)) {
    EXPECT_EQ(Text(texts::kRenamingBefore) + stamp::ProgressText(0, 2) + texts::kRenamingAfter,
              FromWide(text));
  }
  // Told that the session goes on, the window carries on with its batch.
  SendMessageTimeoutW(w_.form, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                      nullptr);
  Answer(box);
  EXPECT_TRUE(Settle(w_.process, w_.form).empty());
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"a.txt", u"plain.txt"}));
  EXPECT_EQ(query(), TRUE);
}

// A drop waiting behind a report is work the session's end would forget: the session waits for
// it as for a running batch, and once the report is answered the drop runs.
TEST_F(OmbrastBatch, TheSessionWaitsForADropBehindAReport) {
  const auto query = [&] {
    DWORD_PTR answer = TRUE;
    EXPECT_NE(SendMessageTimeoutW(w_.form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                  SMTO_ABORTIFHUNG, 5000, &answer),
              0);
    return answer;
  };
  const Text a = MakeFile(docs_ / u"a[1].txt"), b = MakeFile(docs_ / u"b[1].txt");
  Drop({docs_ / u"missing[1].txt"});
  const auto report = driver::WaitMessageBox(w_.process.Id(), kRunTimeoutMs);
  ASSERT_TRUE(report.has_value());
  Drop({a, b});
  EXPECT_EQ(query(), FALSE);
  SendMessageTimeoutW(w_.form, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                      nullptr);
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"a[1].txt", u"b[1].txt"}));
  Answer(*report);
  EXPECT_TRUE(Settle(w_.process, w_.form).empty());
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"a.txt", u"b.txt"}));
  EXPECT_EQ(query(), TRUE);
}

// The session ends as Windows ends it: asked first, then told; the program must be gone soon
// after, however it ends its work.
std::optional<DWORD> EndTheSession(Window& w) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(w.form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                      &answer);
  SendMessageTimeoutW(w.form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                      kRunTimeoutMs, &answer);
  return driver::WaitExit(w.process, kRunTimeoutMs);
}

// The session's end joins the batch that waits on its box: the box's answer, when its loop
// ends, has no batch to go to, and the program ends as a program does.
TEST_F(OmbrastBatch, TheSessionsEndWithTheBatchsBoxUpEndsTheProgram) {
  const Text plain = MakeFile(docs_ / u"plain.txt"), other = MakeFile(docs_ / u"other.txt");
  Drop({plain, other});
  BoxFor(u"plain.txt");
  const std::optional<DWORD> code = EndTheSession(w_);
  ASSERT_TRUE(code.has_value());
  EXPECT_TRUE(*code == 0 || *code == 1) << std::hex << *code;
  EXPECT_EQ(NamesIn(docs_.path()), (Names{u"other.txt", u"plain.txt"}));
}

class DovrelBatch : public testing::Test {
 protected:
  void SetUp() override {
    dovrel_.WriteSettings("yyyymmddhhnnss");
    OpenWindow(dovrel_, L"Form1", stamp::kForm1Frame, w_);
  }
  std::vector<std::wstring> MakeFiles(unsigned count) {
    std::vector<std::wstring> paths;
    for (unsigned i = 0; i < count; ++i) {
      const Text path = MakeFile(docs_ / (u"f" + stamp::Decimal(i, 4) + u".txt"));
      SetModified(path, 2003, 3, 14, 15, 42, 8);
      paths.push_back(Wide(path));
    }
    return paths;
  }
  // Each file renamed exactly or left as it was, and nothing else in the folder.
  std::size_t CountStamped(unsigned count) {
    std::size_t stamped = 0;
    for (unsigned i = 0; i < count; ++i) {
      const Text base = u"f" + stamp::Decimal(i, 4);
      const bool done = Exists(docs_ / (base + u"[20030314164208].txt"));
      EXPECT_NE(done, Exists(docs_ / (base + u".txt"))) << i;
      stamped += done;
    }
    EXPECT_EQ(NamesIn(docs_.path()).size(), std::size_t{count});
    return stamped;
  }

  Installed dovrel_{u"Dovrel"};
  TempFolder docs_{u"docs"};
  Window w_;
};

// While the settings window is open a drop renames nothing: its Save ends the program, which
// no batch may outlive. Nor does a paste or a take-back posted to the window menu from outside
// (the taskbar's menu, automation). Save then ends the program with nothing half-done.
TEST_F(DovrelBatch, ADropWhileTheSettingsAreOpenRenamesNothing) {
  const std::vector<std::wstring> paths = MakeFiles(300);
  ASSERT_TRUE(driver::Click(driver::ControlById(w_.form, stamp::kForm1Settings)));
  HWND form2 = driver::WaitWindow(w_.process.Id(), L"Form2", nullptr, 5000);
  ASSERT_NE(form2, nullptr);
  // Moved off the frame, as a user would, so that the drop lands on it.
  const RECT frame = driver::ScreenRect(w_.frame);
  SetWindowPos(form2, nullptr, frame.right + 40, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_TRUE(driver::WaitIdle(form2, kRunTimeoutMs));
  ASSERT_EQ(driver::DropOn(w_.frame, paths), driver::Drop::Delivered);
  ASSERT_TRUE(driver::WaitIdle(w_.form, kRunTimeoutMs));
  EXPECT_FALSE(driver::BatchRunning(w_.form));
  std::vector<Text> copied;
  for (const std::wstring& path : paths) copied.push_back(FromWide(path.c_str()));
  CopyFiles(copied);
  for (const UINT item : {kPasteItem, kTakeBackItem}) {
    PostMessageW(w_.form, WM_SYSCOMMAND, item, 0);
    ASSERT_TRUE(driver::WaitIdle(w_.form, kRunTimeoutMs));
    EXPECT_FALSE(driver::BatchRunning(w_.form));
  }
  ASSERT_TRUE(driver::Click(driver::ControlById(form2, stamp::kForm2Save)));
  EXPECT_EQ(driver::WaitExit(w_.process, kRunTimeoutMs), std::optional<DWORD>(0));
  EXPECT_EQ(CountStamped(300), 0u);
}

// The settings file goes while the window is open: the next drop's batch waits on its box, and
// the session's end then ends the program as cleanly as with no box up.
TEST_F(DovrelBatch, TheSessionsEndWithTheSettingsBoxUpEndsTheProgram) {
  const std::vector<std::wstring> paths = MakeFiles(2);
  ASSERT_TRUE(DeleteFileW(Wide(dovrel_.settingsPath()).c_str()));
  ASSERT_EQ(driver::DropOn(w_.frame, paths), driver::Drop::Delivered);
  const auto box = driver::WaitMessageBox(w_.process.Id(), kRunTimeoutMs);
  ASSERT_TRUE(box.has_value());
  EXPECT_NE(FromWide(box->text).find(texts::kSettingsMissing), Text::npos);
  const std::optional<DWORD> code = EndTheSession(w_);
  ASSERT_TRUE(code.has_value());
  EXPECT_TRUE(*code == 0 || *code == 1) << std::hex << *code;
  EXPECT_EQ(CountStamped(2), 0u);
}

// A quit from outside and the end of the session during a long batch: the batch stops after
// the path in hand, each file is renamed exactly or left as it was, and the program ends.
TEST_F(DovrelBatch, AQuitOrTheSessionsEndStopsTheBatchAfterThePathInHand) {
  const struct {
    const char* what;
    std::function<void(HWND)> end;
  } cases[] = {
      {"quit", [](HWND form) { PostMessageW(form, WM_QUIT, 0, 0); }},
      {"end of session",
       [](HWND form) {
         DWORD_PTR answer = 0;
         SendMessageTimeoutW(form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                             &answer);
         EXPECT_EQ(answer, static_cast<DWORD_PTR>(FALSE));
         SendMessageTimeoutW(form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                             kRunTimeoutMs, &answer);
       }},
  };
  constexpr unsigned kFiles = 2000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!w_.process.Running()) OpenWindow(dovrel_, L"Form1", stamp::kForm1Frame, w_);
    for (const Text& name : NamesIn(docs_.path())) RemoveTree(docs_ / name);
    const std::vector<std::wstring> paths = MakeFiles(kFiles);
    ASSERT_EQ(driver::DropOn(w_.frame, paths), driver::Drop::Delivered);
    ASSERT_TRUE(driver::WaitIdle(w_.form, kRunTimeoutMs));
    ASSERT_TRUE(driver::BatchRunning(w_.form));
    c.end(w_.form);
    EXPECT_EQ(driver::WaitExit(w_.process, kRunTimeoutMs), std::optional<DWORD>(0));
    EXPECT_LT(CountStamped(kFiles), std::size_t{kFiles});
  }
}

}  // namespace
}  // namespace e2e
