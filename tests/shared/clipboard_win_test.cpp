// A paste: the files and folders on the clipboard as Explorer's Copy puts them, or a text of one
// full path a line; nothing else is taken.
#include "win/clipboard_win.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <thread>

#include "win/wide_win.h"

namespace stamp {
namespace {

using namespace std::string_literals;

// A block in memory the clipboard takes over, as Explorer hands it over.
HGLOBAL GlobalCopy(const void* bytes, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

// Explorer's list of copied items: the header, then each UTF-16 name ended by a 0, then a 0.
HGLOBAL DropBlock(const std::u16string& names) {
  DROPFILES header{};
  header.pFiles = sizeof(header);
  header.fWide = TRUE;
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof(header));
  bytes.append(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(char16_t));
  bytes.append(2, '\0');
  return GlobalCopy(bytes.data(), bytes.size());
}

HGLOBAL TextBlock(const std::u16string& text) {
  return GlobalCopy(text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

class Clipboard : public testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExW(0, L"STATIC", L"paste", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    Put({});
    DestroyWindow(window_);
  }

  // Empties the clipboard and puts these blocks on it, each in its format.
  bool Put(std::initializer_list<std::pair<UINT, HGLOBAL>> blocks) {
    if (!OpenClipboard(window_)) return false;
    bool put = EmptyClipboard() != 0;
    for (const auto& [format, block] : blocks) {
      put = block && SetClipboardData(format, block) && put;
    }
    CloseClipboard();
    return put;
  }

  HWND window_ = nullptr;
};

TEST_F(Clipboard, CopiedFilesAreTakenInTheirOrderAndLeftOnTheClipboard) {
  ASSERT_TRUE(
      Put({{CF_HDROP, DropBlock(u"C:\\写真\\b.jpg\0C:\\写真\\a.jpg\0\\\\nas\\share\\folder"s)}}));
  const std::vector<Text> copied = {u"C:\\写真\\b.jpg", u"C:\\写真\\a.jpg",
                                    u"\\\\nas\\share\\folder"};
  EXPECT_TRUE(ClipboardHasPaths(window_));
  EXPECT_EQ(ClipboardPaths(window_), copied);
  // The clipboard's own block is still whole: the same items paste again.
  EXPECT_EQ(ClipboardPaths(window_), copied);
}

TEST_F(Clipboard, CopiedFilesComeBeforeTheTextBesideThem) {
  ASSERT_TRUE(
      Put({{CF_HDROP, DropBlock(u"C:\\x\\a.txt"s)}, {CF_UNICODETEXT, TextBlock(u"C:\\x\\b.txt")}}));
  EXPECT_EQ(ClipboardPaths(window_), std::vector<Text>{u"C:\\x\\a.txt"});
}

TEST_F(Clipboard, TextOfOneFullPathALineIsTakenAndAnyOtherTextIsNot) {
  const struct {
    const char16_t* text;
    std::vector<Text> paths;
  } cases[] = {
      {u"\"C:\\x\\a b.txt\"\r\n\"C:\\x\\日付\"\r\n", {u"C:\\x\\a b.txt", u"C:\\x\\日付"}},
      {u"  D:\\y\\c.txt \n\n\\\\nas\\share\\d\n", {u"D:\\y\\c.txt", u"\\\\nas\\share\\d"}},
      {u"C:\\x\\a.txt\r\nthe photos of May\r\n", {}},
      {u"a.txt", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.text)));
    ASSERT_TRUE(Put({{CF_UNICODETEXT, TextBlock(c.text)}}));
    EXPECT_EQ(ClipboardPaths(window_), c.paths);
    EXPECT_EQ(ClipboardHasPaths(window_), !c.paths.empty());
  }
}

TEST_F(Clipboard, AnEmptyClipboardGivesNothing) {
  ASSERT_TRUE(Put({}));
  EXPECT_FALSE(ClipboardHasPaths(window_));
  EXPECT_TRUE(ClipboardPaths(window_).empty());
}

// A program that keeps the clipboard open holds up a paste only briefly: it gives nothing, and
// the next paste, once the clipboard is free, takes the items.
TEST_F(Clipboard, AClipboardHeldOpenElsewhereGivesNothingUntilItIsFree) {
  ASSERT_TRUE(Put({{CF_HDROP, DropBlock(u"C:\\x\\a.txt"s)}}));
  HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(opened && release);
  std::thread holder([&] {
    const bool open = OpenClipboard(nullptr) != 0;
    SetEvent(opened);
    WaitForSingleObject(release, INFINITE);
    if (open) CloseClipboard();
  });
  WaitForSingleObject(opened, INFINITE);
  EXPECT_TRUE(ClipboardPaths(window_).empty());
  SetEvent(release);
  holder.join();
  EXPECT_EQ(ClipboardPaths(window_), std::vector<Text>{u"C:\\x\\a.txt"});
  CloseHandle(opened);
  CloseHandle(release);
}

}  // namespace
}  // namespace stamp
