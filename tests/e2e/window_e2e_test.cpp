// The main window as people use it, end to end under Wine for every program the build declares:
// taking back the last batch, pasting what Explorer copied, and the Send To shortcut from the
// window menu.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>

#include "window/removal_form.h"
#include "programs_win.h"
#include "session_win.h"
#include "core/batch.h"
#include "win/error_text_win.h"
#include "win/sendto_win.h"
#include "core/texts.h"
#include "core/utf.h"
#include "window/stamp_forms.h"

namespace e2e {
namespace {

using namespace stamp::testing_win;
namespace texts = stamp::texts;
using Names = std::vector<Text>;

// The window menu's own items, as the program numbers them.
constexpr UINT kTakeBack = kTakeBackItem, kPaste = kPasteItem, kSendTo = kSendToItem;

struct WindowProgram {
  const char16_t* name;
  const wchar_t* className;
  int frameId;
  bool stamps;
  bool captures;  // stamps capture times, and lists the files that hold none
};
// Every program the build declares.
const std::vector<WindowProgram> kPrograms = [] {
  std::vector<WindowProgram> programs;
  for (const e2e::Program p : AllPrograms())
    programs.push_back({ProgramName(p), MainClass(p), FrameId(p), Declared(p).stamps,
                        DatesOf(p) == Dates::kCapture});
  return programs;
}();

class ProgramWindow {
 public:
  explicit ProgramWindow(const WindowProgram& program)
      : program_(program), installed_(program.name) {
    installed_.WriteSettings("yyyymmddhhnnss");
    const Outcome run = RunProgram(installed_, L"", process_, program.className);
    EXPECT_TRUE(run.windowShown);
    form_ = driver::WaitWindow(process_.Id(), program.className, nullptr, 5000);
    frame_ = form_ ? driver::ControlById(form_, program.frameId) : nullptr;
  }
  bool ok() const { return frame_ != nullptr; }
  HWND form() const { return form_; }
  // The line in the frame that tells the last batch's result.
  Text ResultLine() const {
    return FromWide(driver::WindowText(driver::ControlById(form_, stamp::kResultLineId)));
  }
  const driver::Process& process() const { return process_; }
  const Installed& installed() const { return installed_; }

  // Each gives the boxes the window showed, but for the list of files stamped without a capture
  // time, which a program of capture times shows for the plain files made here (the tests of
  // that program check what it lists).
  std::vector<Box> Drop(const std::vector<Text>& paths) {
    return OwnBoxes(DropAndSettle(process_, form_, frame_, paths));
  }
  // Ctrl+Z or Ctrl+V as typed, to whichever control has the focus.
  std::vector<Box> Keys(WORD key) {
    EXPECT_TRUE(driver::PressChord(form_, {VK_CONTROL, key}));
    return OwnBoxes(Settle(process_, form_));
  }
  // A key held down, with count repeats.
  std::vector<Box> Hold(WORD key, int repeats) {
    EXPECT_TRUE(driver::HoldChord(form_, VK_CONTROL, key, repeats));
    return OwnBoxes(Settle(process_, form_));
  }
  // A window-menu item chosen.
  std::vector<Box> Choose(UINT item) {
    PostMessageW(form_, WM_SYSCOMMAND, item, 0);
    return OwnBoxes(Settle(process_, form_));
  }

 private:
  std::vector<Box> OwnBoxes(std::vector<Box> boxes) const {
    if (program_.captures) {
      std::erase_if(boxes, [](const Box& box) { return box.text.starts_with(texts::kFellBack); });
    }
    return boxes;
  }

  WindowProgram program_;
  Installed installed_;
  driver::Process process_;
  HWND form_ = nullptr;
  HWND frame_ = nullptr;
};

// The names the program gives: a stamp in front of the extension, or the stamp taken out.
struct Fixture {
  std::vector<Text> given;  // what is dropped
  Names before;             // the folder's names before the drop
};

Fixture MakeItems(const TempFolder& docs, bool stamps) {
  Fixture f;
  const char16_t* names[] = {u"a.txt", u"b.txt", u"c.txt", u"photos"};
  for (const char16_t* plain : names) {
    Text name(plain);
    if (!stamps) name.insert(name.find(u'.') == Text::npos ? name.size() : name.find(u'.'), u"[1]");
    const Text path = name == u"photos" || name == u"photos[1]" ? MakeFolder(docs / name)
                                                                : MakeFile(docs / name, "mine");
    SetModified(path, 2003, 3, 14, 15, 42, 8);
    f.given.push_back(path);
    f.before.push_back(name);
  }
  std::sort(f.before.begin(), f.before.end());
  return f;
}

// A drop, taken back (Ctrl+Z): every name as before; a second Ctrl+Z changes nothing, Ctrl+Y
// puts back the very names the drop gave. Then what someone changed meanwhile is reported under
// the take-back's own heading and left alone, and Ctrl+Y puts back what was taken back.
TEST(TakeBack, ADropComesBackAndGoesAgainAndNothingIsReplaced) {
  for (const WindowProgram& program : kPrograms) {
    SCOPED_TRACE(stamp::ToUtf8(program.name));
    ProgramWindow w(program);
    ASSERT_TRUE(w.ok());
    TempFolder docs(u"docs");
    const Fixture f = MakeItems(docs, program.stamps);
    EXPECT_EQ(w.ResultLine(), u"");
    EXPECT_TRUE(w.Drop(f.given).empty());
    const Names after = NamesIn(docs.path());
    EXPECT_NE(after, f.before);
    EXPECT_EQ(w.ResultLine(), u"4 件の名前を変更しました。元に戻す: Ctrl+Z");

    EXPECT_TRUE(w.Keys('Z').empty());
    EXPECT_EQ(NamesIn(docs.path()), f.before);
    EXPECT_EQ(w.ResultLine(), u"4 件を元に戻しました。やり直し: Ctrl+Y");
    EXPECT_TRUE(w.Keys('Z').empty());
    EXPECT_EQ(NamesIn(docs.path()), f.before) << "a second press is no put-back";
    EXPECT_EQ(w.ResultLine(), u"4 件を元に戻しました。やり直し: Ctrl+Y") << "refused: no new line";
    EXPECT_TRUE(w.Keys('Y').empty());
    EXPECT_EQ(NamesIn(docs.path()), after) << "the very names the drop gave, not new stamps";
    EXPECT_EQ(w.ResultLine(), u"4 件をやり直しました。元に戻す: Ctrl+Z");

    // Meanwhile the first item is renamed by someone else, and the second's old name is taken.
    ASSERT_TRUE(MoveFileW(stamp::W(Exact(docs / after[0])), stamp::W(Exact(docs / u"moved.txt"))));
    const Text taken = MakeFile(docs / f.before[1], "other");
    const std::vector<Box> boxes = w.Choose(kTakeBack);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find(texts::kTakeBackFailed), 0u);
    const std::size_t first = boxes[0].text.find(docs / after[0]);
    EXPECT_NE(first, Text::npos);
    EXPECT_LT(first, boxes[0].text.find(docs / after[1])) << "in the batch's order";
    EXPECT_EQ(ContentOf(taken), "other");
    Names expected = {u"moved.txt", f.before[1], after[1], f.before[2], f.before[3]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(docs.path()), expected);
    EXPECT_EQ(w.ResultLine(),
              u"2 件を元に戻しました。2 件を元に戻せませんでした (一覧を表示しました)。"
              u"やり直し: Ctrl+Y");
    EXPECT_TRUE(w.Choose(kPutBackItem).empty());
    expected = {u"moved.txt", f.before[1], after[1], after[2], after[3]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(docs.path()), expected);
    driver::Close(w.form());
    EXPECT_EQ(driver::WaitExit(const_cast<driver::Process&>(w.process()), kRunTimeoutMs),
              std::optional<DWORD>(0));
  }
}

// A batch that renamed a folder and what it holds is taken back whole.
TEST(TakeBack, AFolderAndItsContentComeBackTogether) {
  for (const WindowProgram& program : kPrograms) {
    SCOPED_TRACE(stamp::ToUtf8(program.name));
    ProgramWindow w(program);
    ASSERT_TRUE(w.ok());
    TempFolder docs(u"docs");
    const Text album = MakeFolder(docs / (program.stamps ? u"album" : u"album[1]"));
    const Text track = MakeFile(album + (program.stamps ? u"\\t.txt" : u"\\t[2].txt"));
    EXPECT_TRUE(w.Drop({album, track}).empty());
    EXPECT_NE(NamesIn(docs.path()), Names{Text(stamp::NameOf(album))});
    EXPECT_TRUE(w.Keys('Z').empty());
    EXPECT_EQ(NamesIn(docs.path()), Names{Text(stamp::NameOf(album))});
    EXPECT_EQ(NamesIn(album), Names{Text(stamp::NameOf(track))});
  }
}

void CopyText(const Text& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  ASSERT_NE(block, nullptr);
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

void EmptyTheClipboard() {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
}

// Ctrl+V takes the files Explorer copied, or path text, as a drop; with nothing on the clipboard
// it does nothing, and the menu's item says so. A paste is taken back as a drop is.
TEST(Paste, TakesCopiedFilesAndPathTextAsADrop) {
  for (const WindowProgram& program : kPrograms) {
    SCOPED_TRACE(stamp::ToUtf8(program.name));
    ProgramWindow w(program);
    ASSERT_TRUE(w.ok());
    TempFolder docs(u"docs");
    const Fixture f = MakeItems(docs, program.stamps);
    CopyFiles({f.given[0], f.given[1]});
    // Held down, the key pastes once: a second paste would find the files gone and report them.
    EXPECT_TRUE(w.Hold('V', 5).empty());
    const Names pasted = NamesIn(docs.path());
    EXPECT_EQ(std::count(pasted.begin(), pasted.end(), f.before[2]), 1);
    EXPECT_EQ(std::count(pasted.begin(), pasted.end(), f.before[0]), 0);
    EXPECT_EQ(std::count(pasted.begin(), pasted.end(), f.before[1]), 0);

    CopyText(u"\"" + f.given[2] + u"\"\r\n" + f.given[3] + u"\r\n");
    EXPECT_TRUE(w.Choose(kPaste).empty());
    const Names all = NamesIn(docs.path());
    for (const Text& name : f.before) EXPECT_EQ(std::count(all.begin(), all.end(), name), 0);

    EXPECT_TRUE(w.Keys('Z').empty());  // the last paste only
    const Names back = NamesIn(docs.path());
    EXPECT_EQ(std::count(back.begin(), back.end(), f.before[2]), 1);
    EXPECT_EQ(std::count(back.begin(), back.end(), f.before[0]), 0);

    EmptyTheClipboard();
    const Names still = NamesIn(docs.path());
    EXPECT_TRUE(w.Keys('V').empty());
    EXPECT_TRUE(w.Choose(kPaste).empty());
    EXPECT_EQ(NamesIn(docs.path()), still);
  }
}

Text InCapitals(Text path) {
  for (char16_t& c : path) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return path;
}

// Text pasted, or a path dropped, in another case than the names': each name keeps its own
// case, only the stamp changes it, and taken back it is exactly the name it was.
TEST(Paste, TextInAnotherCaseKeepsTheNamesOwnCase) {
  // One program that stamps by the item's own time, and one that removes stamps.
  const auto first = [](auto which) {
    return *std::find_if(kPrograms.begin(), kPrograms.end(), which);
  };
  const WindowProgram stamping =
      first([](const WindowProgram& p) { return p.stamps && !p.captures; });
  const WindowProgram removal = first([](const WindowProgram& p) { return !p.stamps; });
  for (const bool drop : {false, true}) {
    for (const WindowProgram& program : {stamping, removal}) {
      SCOPED_TRACE(stamp::ToUtf8(program.name) + (drop ? ", dropped" : ", pasted"));
      ProgramWindow w(program);
      ASSERT_TRUE(w.ok());
      TempFolder docs(u"docs");
      const Text name = program.stamps ? u"case.txt" : u"case[1].txt";
      const Text file = MakeFile(docs / name);
      if (drop) {
        EXPECT_TRUE(w.Drop({InCapitals(file)}).empty());
      } else {
        CopyText(InCapitals(file) + u"\r\n");
        EXPECT_TRUE(w.Choose(kPaste).empty());
      }
      const Names after = NamesIn(docs.path());
      ASSERT_EQ(after.size(), 1u);
      if (program.stamps) {
        EXPECT_TRUE(after[0].starts_with(u"case[") && after[0].ends_with(u"].txt"))
            << stamp::ToUtf8(after[0]);
      } else {
        EXPECT_EQ(after[0], u"case.txt");
      }
      EXPECT_TRUE(w.Keys('Z').empty());
      EXPECT_EQ(NamesIn(docs.path()), Names{name});
    }
  }
}

// The program's folder dropped with all it holds, as a user drops the whole of Downloads where
// the program was unpacked: every other file is stamped; the program, its settings file and the
// folder stay as they are and are listed, and the settings still serve the next drop.
TEST(OwnFiles, TheProgramsFolderDroppedWholeLeavesTheProgramAndItsSettings) {
  ProgramWindow w(kPrograms[0]);
  ASSERT_TRUE(w.ok());
  const Installed& installed = w.installed();
  const Text folder = installed.folder().path();
  const Text exeName(stamp::NameOf(installed.exe()));
  std::vector<Text> given = {folder, installed.exe(), installed.settingsPath()};
  for (const char16_t* name : {u"f0.txt", u"f1.txt", u"f2.txt"}) {
    given.push_back(MakeFile(installed.folder() / name));
  }
  const std::vector<Box> boxes = w.Drop(given);
  ASSERT_EQ(boxes.size(), 1u);
  for (const Text& own : {folder, installed.exe(), installed.settingsPath()}) {
    EXPECT_NE(boxes[0].text.find(own + texts::kReasonSeparator + texts::kOwnFile), Text::npos)
        << stamp::ToUtf8(boxes[0].text);
  }
  EXPECT_EQ(boxes[0].text.find(u"f0.txt"), Text::npos);
  const Names names = NamesIn(folder);
  EXPECT_EQ(std::count(names.begin(), names.end(), exeName), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), Text(stamp::kSettingsFileName)), 1);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const Text& n) { return n.starts_with(u"f") && n.find(u'[') == 2; }),
            3);
  TempFolder docs(u"docs");
  EXPECT_TRUE(w.Drop({MakeFile(docs / u"next.txt")}).empty());
  EXPECT_NE(NamesIn(docs.path()), Names{u"next.txt"});
}

// The program's folder and its files dropped in other spellings than their own, and through
// another drive letter where there is one: each is one of the program's own files all the same,
// listed as it was given and left, and the file beside them is stamped.
TEST(OwnFiles, AreTheProgramsWhateverTheirSpelling) {
  ProgramWindow w(kPrograms[0]);
  ASSERT_TRUE(w.ok());
  const Installed& installed = w.installed();
  const Text folder = installed.folder().path();
  const Text exeName(stamp::NameOf(installed.exe()));
  const Text other = OtherDrivePath(folder);
  std::vector<Text> own = {u"\\\\?\\" + installed.exe(), folder + u"\\.\\" + exeName,
                           folder + u"\\nowhere\\..\\" + stamp::kSettingsFileName,
                           u"\\\\?\\" + folder, folder + u"\\."};
  if (!other.empty()) own.push_back(other + u"\\" + exeName);
  std::vector<Text> given = own;
  given.push_back(MakeFile(installed.folder() / u"f0.txt"));
  const std::vector<Box> boxes = w.Drop(given);
  ASSERT_EQ(boxes.size(), 1u);
  for (const Text& path : {own[0], own[2], own[3]}) {
    EXPECT_NE(boxes[0].text.find(path + texts::kReasonSeparator + texts::kOwnFile), Text::npos)
        << stamp::ToUtf8(path) << "\n"
        << stamp::ToUtf8(boxes[0].text);
  }
  if (!other.empty()) {
    EXPECT_NE(boxes[0].text.find(own.back() + texts::kReasonSeparator + texts::kOwnFile),
              Text::npos)
        << stamp::ToUtf8(boxes[0].text);
  }
  const Names names = NamesIn(folder);
  EXPECT_EQ(std::count(names.begin(), names.end(), exeName), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), Text(stamp::kSettingsFileName)), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), Text(u"f0.txt")), 0);
  TempFolder docs(u"docs");
  EXPECT_TRUE(w.Drop({MakeFile(docs / u"next.txt")}).empty()) << "the settings still serve";
}

// A take-back after the user put a file of their own at the stamped name: the user's file keeps
// its name and its content, and is listed with the reason; the batch's file, moved away by the
// user, is not searched for.
TEST(TakeBack, LeavesTheFileTheUserPutAtTheStampedName) {
  for (const WindowProgram& program : kPrograms) {
    SCOPED_TRACE(stamp::ToUtf8(program.name));
    ProgramWindow w(program);
    ASSERT_TRUE(w.ok());
    TempFolder docs(u"docs");
    const Text given = MakeFile(docs / (program.stamps ? u"x.txt" : u"x[1].txt"), "ORIGINAL");
    EXPECT_TRUE(w.Drop({given}).empty());
    const Names renamed = NamesIn(docs.path());
    ASSERT_EQ(renamed.size(), 1u);
    const Text stamped = docs / renamed[0];
    ASSERT_TRUE(MoveFileW(stamp::W(Exact(stamped)), stamp::W(Exact(docs / u"moved.txt"))));
    ASSERT_FALSE(MakeFile(stamped, "USER-NEW").empty());
    const std::vector<Box> boxes = w.Keys('Z');
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(
        boxes[0].text.find(stamped + texts::kReasonSeparator + texts::kReplacedBeforeTakeBack),
        Text::npos)
        << stamp::ToUtf8(boxes[0].text);
    EXPECT_EQ(ContentOf(stamped), "USER-NEW");
    EXPECT_EQ(ContentOf(docs / u"moved.txt"), "ORIGINAL");
    Names expected = {renamed[0], u"moved.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(docs.path()), expected);
  }
}

// 「送る」に追加 makes the shortcut to the program in the user's Send To folder; chosen again it
// removes it; a shortcut of that name that leads elsewhere is pointed here.
TEST(SendTo, OneChoiceMakesTheShortcutTheNextRemovesIt) {
  ProgramWindow w(kPrograms[0]);
  ASSERT_TRUE(w.ok());
  const stamp::FolderPath sendTo = stamp::SendToFolder();
  ASSERT_EQ(sendTo.error, 0u);
  const Text link = stamp::ShortcutPath(sendTo.path, u"Dovrel");
  DeleteFileW(stamp::W(link));
  const auto target = [&] { return stamp::ReadShortcut(link); };

  EXPECT_TRUE(w.Choose(kSendTo).empty());
  ASSERT_EQ(target().error, 0u);
  EXPECT_EQ(
      CompareStringOrdinal(stamp::W(target().path), -1, stamp::W(w.installed().exe()), -1, TRUE),
      CSTR_EQUAL);
  EXPECT_TRUE(w.Choose(kSendTo).empty());
  EXPECT_FALSE(Exists(link));

  // The program's folder was moved: the old shortcut leads nowhere, and is pointed here.
  ASSERT_EQ(stamp::WriteShortcut(link, u"C:\\gone\\Dovrel.exe"), 0u);
  EXPECT_TRUE(w.Choose(kSendTo).empty());
  EXPECT_EQ(
      CompareStringOrdinal(stamp::W(target().path), -1, stamp::W(w.installed().exe()), -1, TRUE),
      CSTR_EQUAL);
  DeleteFileW(stamp::W(link));
}

// The report fits the screen it is shown on, whatever its entries: eight whose names are wide
// capitals and spaces, each failing as its new name is taken, all listed. Run at
// the session's DPI: ctest runs this at 96, 120, 144 and 192 DPI, each in a session of its own.
TEST(EveryDpi, AReportOfEightWideEntriesFitsTheWorkArea) {
  ProgramWindow w(kPrograms[0]);
  ASSERT_TRUE(w.ok());
  TempFolder docs(u"wide");
  std::vector<Text> paths;
  for (int i = 0; i < 8; ++i) {
    Text name;
    for (int word = 0; word < 14; ++word) name += u"WMWMWMWMW ";
    name += Text(1, static_cast<char16_t>(u'A' + i));
    const Text path = MakeFile(docs / (name + u".txt"));
    SetModified(path, 2003, 3, 14, 15, 42, 8);
    MakeFolder(docs / (name + u"[20030314164208].txt"));
    paths.push_back(path);
  }
  std::vector<std::wstring> wide;
  for (const Text& p : paths) wide.push_back(Wide(p));
  HWND frame = driver::ControlById(w.form(), stamp::kForm1Frame);
  ASSERT_EQ(driver::DropInto(frame, wide), driver::Drop::Delivered);
  const auto box = driver::WaitMessageBox(w.process().Id(), kRunTimeoutMs);
  ASSERT_TRUE(box.has_value());
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const RECT rect = driver::ScreenRect(box->hwnd);
  const Text copy = CopyOfReport(box->hwnd);
  Answer(*box);
  SCOPED_TRACE(testing::Message() << "at " << driver::SessionDpi() << " DPI");
  Text expectedCopy = stamp::texts::kRenameFailed + Text(u"(8 件)\r\n");
  for (const Text& path : paths) {
    expectedCopy +=
        path + u"\t" + stamp::ReasonText(stamp::kErrorAlreadyExists, stamp::ErrorText) + u"\r\n";
  }
  EXPECT_EQ(copy, expectedCopy) << "the copy holds every path whole";
  EXPECT_GE(rect.left, work.left);
  EXPECT_GE(rect.top, work.top);
  EXPECT_LE(rect.right, work.right);
  EXPECT_LE(rect.bottom, work.bottom);
  ASSERT_TRUE(box->isReport);
  ASSERT_EQ(box->sections.size(), 1u);
  ASSERT_EQ(box->sections[0].rows.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_TRUE(ShowsPath(box->sections[0].rows[i].first, paths[i])) << "every failure, in order";
  }
}

}  // namespace
}  // namespace e2e
