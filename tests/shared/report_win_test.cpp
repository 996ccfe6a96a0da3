// The end-of-batch report as the user meets it: every row in order in a window that stays
// inside the work area at the session's DPI (ctest runs these at 96 and 192 DPI, each
// in a session of its own), OK with the focus, Enter and Esc close it, and a copy that holds
// every row whole. A single row stays a message box.
#include "win/report_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <thread>

#include "core/decimal.h"
#include "programs/program_win.h"
#include "core/texts.h"
#include "win/wide_win.h"

namespace stamp {
namespace {

// The first visible top-level window of class cls on thread, waited for.
HWND WaitThreadWindow(DWORD thread, const wchar_t* cls) {
  struct Search {
    const wchar_t* cls;
    HWND found;
  };
  for (int i = 0; i < 1000; ++i) {
    Search search{cls, nullptr};
    EnumThreadWindows(
        thread,
        [](HWND hwnd, LPARAM param) -> BOOL {
          auto* s = reinterpret_cast<Search*>(param);
          wchar_t name[64];
          if (IsWindowVisible(hwnd) && GetClassNameW(hwnd, name, 64) && wcscmp(name, s->cls) == 0) {
            s->found = hwnd;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(10);
  }
  return nullptr;
}

Text ItemText(HWND list, int row, int column) {
  std::vector<wchar_t> buffer(1024);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  const LRESULT length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                      reinterpret_cast<LPARAM>(&item));
  return FromW(buffer.data(), static_cast<std::size_t>(length));
}

// The row shows path whole, or its start and its end around "…".
bool Shows(const Text& shown, const Text& path) {
  if (shown == path) return true;
  const std::size_t mark = shown.find(u'…');
  if (mark == Text::npos || shown.size() > path.size()) return false;
  return TextView(path).starts_with(TextView(shown).substr(0, mark)) &&
         TextView(path).ends_with(TextView(shown).substr(mark + 1));
}

Text ClipboardText() {
  Text text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = FromW(chars, wcslen(chars));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

ReportContent Content(std::size_t rows, std::size_t pathLength, bool withSecondSection) {
  ReportContent content;
  ReportSection& section = content.sections.emplace_back();
  section.heading = texts::kRenameFailed;
  for (std::size_t i = 0; i < rows; ++i) {
    Text path = u"C:\\docs\\" + Decimal(i) + u"\\";
    path += Text(pathLength > path.size() + 8 ? pathLength - path.size() - 8 : 0, u'f');
    path += u"[1].txt";
    section.rows.push_back({path, i % 2 ? Text(u"reason") : Text(texts::kNoDate)});
  }
  if (withSecondSection) {
    section.notes.push_back(Text(texts::kLeftByCloseBefore) + u"3" + texts::kLeftByCloseAfter);
    content.sections.push_back({texts::kFellBack, {{u"C:\\second.txt", u""}}, {}});
  }
  return content;
}

TEST(ReportDpi, TheReportListsEveryRowInsideTheWorkAreaAndCopiesThemAll) {
  const struct {
    std::size_t rows, pathLength;
    bool secondSection;
    WORD closeKey;
  } cases[] = {
      {8, 30, false, VK_RETURN},     {8, 5000, true, VK_ESCAPE},      {500, 5000, false, VK_RETURN},
      {10000, 40, false, VK_ESCAPE}, {10000, 5000, false, VK_RETURN},
  };
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows of " << c.pathLength << " characters");
    const ReportContent content = Content(c.rows, c.pathLength, c.secondSection);
    DWORD thread = 0;
    std::thread shower([&] {
      thread = GetCurrentThreadId();
      ShowReport(nullptr, content);
    });
    while (thread == 0) Sleep(1);
    HWND report = WaitThreadWindow(thread, kReportClass);
    ASSERT_NE(report, nullptr);
    wchar_t title[64] = {};
    GetWindowTextW(report, title, 64);
    EXPECT_EQ(FromW(title, wcslen(title)), Text(kProgramName));

    RECT rect{};
    GetWindowRect(report, &rect);
    EXPECT_GE(rect.left, work.left);
    EXPECT_GE(rect.top, work.top);
    EXPECT_LE(rect.right, work.right);
    EXPECT_LE(rect.bottom, work.bottom);

    // Each section's heading and then its list, every row in order.
    for (std::size_t s = 0; s < content.sections.size(); ++s) {
      const ReportSection& section = content.sections[s];
      HWND heading = GetDlgItem(report, kReportFirstHeadingId + static_cast<int>(s));
      wchar_t text[256] = {};
      GetWindowTextW(heading, text, 256);
      EXPECT_EQ(FromW(text, wcslen(text)), section.heading);
      HWND list = GetDlgItem(report, kReportFirstListId + static_cast<int>(s));
      ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0),
                static_cast<LRESULT>(section.rows.size()));
      std::size_t wrong = 0;
      for (std::size_t r = 0; r < section.rows.size(); ++r) {
        const Text shown = ItemText(list, static_cast<int>(r), 0);
        if (!Shows(shown, section.rows[r].path) ||
            ItemText(list, static_cast<int>(r), 1) != section.rows[r].reason) {
          if (++wrong <= 3) ADD_FAILURE() << "row " << r << " shows something else";
        }
      }
      EXPECT_EQ(wrong, 0u);
      RECT listRect{};
      GetWindowRect(list, &listRect);
      EXPECT_LE(listRect.bottom, rect.bottom) << "the list scrolls inside the window";
      // A long path takes at most two thirds of the work area and leaves its reason in view.
      const LRESULT pathColumn = SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0);
      RECT listClient{};
      GetClientRect(list, &listClient);
      EXPECT_LE(pathColumn, (work.right - work.left) * 2 / 3);
      EXPECT_LE(pathColumn + SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), listClient.right);
    }
    for (std::size_t n = 0; n < content.sections[0].notes.size(); ++n) {
      wchar_t text[256] = {};
      GetWindowTextW(GetDlgItem(report, kReportFirstNoteId + static_cast<int>(n)), text, 256);
      EXPECT_EQ(FromW(text, wcslen(text)), content.sections[0].notes[n]);
    }

    GUITHREADINFO gui{};
    gui.cbSize = sizeof(gui);
    ASSERT_TRUE(GetGUIThreadInfo(thread, &gui));
    EXPECT_EQ(gui.hwndFocus, GetDlgItem(report, IDOK)) << "OK has the focus";

    SendMessageW(GetDlgItem(report, kReportCopyId), BM_CLICK, 0, 0);
    const Text copy = ClipboardText();
    EXPECT_EQ(copy.size(), ReportCopy(content).size());
    EXPECT_TRUE(copy == ReportCopy(content)) << "the copy holds every row, whole";

    PostMessageW(gui.hwndFocus ? gui.hwndFocus : report, WM_KEYDOWN, c.closeKey, 0);
    for (int i = 0; i < 500 && IsWindow(report); ++i) Sleep(10);
    EXPECT_FALSE(IsWindow(report)) << "the key closes it";
    if (IsWindow(report)) PostMessageW(report, WM_CLOSE, 0, 0);
    shower.join();
  }
}

// A report of one row is the message box it always was, with the same text.
TEST(ReportDpi, AReportOfOneRowIsAMessageBox) {
  const ReportContent content = Content(1, 40, false);
  DWORD thread = 0;
  std::thread shower([&] {
    thread = GetCurrentThreadId();
    ShowReport(nullptr, content);
  });
  while (thread == 0) Sleep(1);
  HWND box = WaitThreadWindow(thread, L"#32770");
  ASSERT_NE(box, nullptr);
  wchar_t text[512] = {};
  GetWindowTextW(GetDlgItem(box, 0xFFFF), text, 512);
  EXPECT_EQ(FromW(text, wcslen(text)), ReportText(content));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  shower.join();
}

}  // namespace
}  // namespace stamp
