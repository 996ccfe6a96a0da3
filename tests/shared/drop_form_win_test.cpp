// Reading a drop: the shell's block holds its names in UTF-16 or in the ANSI code page, and both
// lists are read to the empty name that ends them, never beyond the block.
#include "window/drop_form_win.h"
#include "win/dropped_paths_win.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "programs/program_win.h"
#include "win/program_file_win.h"
#include "win/sendto_win.h"
#include "core/texts.h"
#include "win/wide_win.h"

namespace stamp {
namespace {

using namespace std::string_literals;

std::string Header(DWORD pFiles, bool wide) {
  DROPFILES header{};
  header.pFiles = pFiles;
  header.fWide = wide;
  return std::string(reinterpret_cast<const char*>(&header), sizeof(header));
}

// A block as the shell makes it: the header, then the names (each ended by a 0) exactly as
// given, the list's own end included or not. Zeros between the two make the block's size a
// multiple of 16, so that it can also end where a page ends (PageEndBlock).
template <typename Char>
std::string List(const std::basic_string<Char>& names) {
  const std::size_t bytes = names.size() * sizeof(Char);
  const std::size_t pFiles = (sizeof(DROPFILES) + bytes + 15) / 16 * 16 - bytes;
  std::string block = Header(static_cast<DWORD>(pFiles), sizeof(Char) == sizeof(char16_t));
  block.resize(pFiles, '\0');
  return block.append(reinterpret_cast<const char*>(names.data()), bytes);
}

std::string Overwritten(std::string bytes, std::size_t at, const std::string& with) {
  return bytes.replace(at, with.size(), with);
}

// The paths path by path and by index, which agree: a UTF-16 block's by the table of where each
// name starts in it, an ANSI block's by their converted texts.
std::vector<Text> PathsOf(HDROP drop) {
  const DroppedPaths dropped(drop);
  const BatchPaths paths = dropped.paths();
  std::vector<Text> indexed;
  for (std::size_t i = 0; i < paths.size(); ++i) indexed.emplace_back(paths[i]);
  std::vector<Text> read(paths.begin(), paths.end());
  EXPECT_EQ(indexed, read) << "by index";
  return read;
}

// A block whose size the system knows: allocated as the shell allocates it, of exactly these
// bytes. DroppedPaths frees it.
HDROP GlobalBlock(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return static_cast<HDROP>(block);
}

// A block the system has no size for, as one written into the process from outside: committed
// pages of their own, the bytes ending where a page ends and the page after it unreadable, so
// that a read past the block's end faults. GlobalLock takes such an address for a block only on
// a 16-byte boundary, as the system's own blocks are.
class PageEndBlock {
 public:
  explicit PageEndBlock(const std::string& bytes) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    const std::size_t data = (bytes.size() + page - 1) / page * page;
    base_ = static_cast<BYTE*>(
        VirtualAlloc(nullptr, data + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD previous = 0;
    if (!base_ || !VirtualProtect(base_ + data, page, PAGE_NOACCESS, &previous)) return;
    start_ = base_ + data - bytes.size();
    std::memcpy(start_, bytes.data(), bytes.size());
  }
  ~PageEndBlock() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  PageEndBlock(const PageEndBlock&) = delete;
  PageEndBlock& operator=(const PageEndBlock&) = delete;
  HDROP drop() const { return reinterpret_cast<HDROP>(start_); }

 private:
  BYTE* base_ = nullptr;
  BYTE* start_ = nullptr;
};

// Each block is read within its size, or, where the system has none, within the pages it lies
// in; a malformed one gives no path, and a name the block's end cuts short is left out.
TEST(DroppedPaths, ListsAreReadToTheirEndAndNeverBeyondTheBlock) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Text> paths;
  } cases[] = {
      {"a UTF-16 list", List(u"C:\\a.txt\0C:\\日付 b\0\0"s), {u"C:\\a.txt", u"C:\\日付 b"}},
      {"names of one unit and of many",
       List(u"x\0C:\\写真\\IMG_0001.JPG\0y\0\0"s),
       {u"x", u"C:\\写真\\IMG_0001.JPG", u"y"}},
      {"an empty list", List(u"\0"s), {}},
      {"an ANSI list", List("C:\\a\0C:\\b\0\0"s), {u"C:\\a", u"C:\\b"}},
      {"every name ended, the list's own end missing",
       List(u"C:\\a\0C:\\b\0"s),
       {u"C:\\a", u"C:\\b"}},
      {"the last name cut by the block's end", List(u"C:\\a\0C:\\b"s), {u"C:\\a"}},
      {"the last ANSI name cut by the block's end", List("C:\\a\0C:\\b"s), {u"C:\\a"}},
      {"the list starting at the block's end", List(u""s), {}},
      {"the header alone", Header(sizeof(DROPFILES), true), {}},
      {"less than a header", Header(sizeof(DROPFILES), true).substr(0, 16), {}},
      {"the list starting beyond the block", Header(40, true) + std::string(12, '\0'), {}},
      {"the list starting far beyond the block",
       Header(0xFFFFFFF0, false) + "C:\\a\0\0"s + std::string(6, '\0'),
       {}},
      {"the list starting inside the header",
       Overwritten(Header(4, false), 4, "C:\\a\0"s) + std::string(12, '\0'),
       {}},
      {"a UTF-16 list between two characters", Header(21, true) + '\0' + "C\0:\0\0\0\0\0"s, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HDROP known = GlobalBlock(c.bytes);
    ASSERT_NE(known, nullptr);
    ASSERT_EQ(GlobalSize(known), c.bytes.size());
    EXPECT_EQ(PathsOf(known), c.paths) << "in a block of its exact size";
    if (c.bytes.size() % 16 != 0) continue;  // cannot be placed at a page's end (PageEndBlock)
    const PageEndBlock unknown(c.bytes);
    ASSERT_NE(unknown.drop(), nullptr);
    ASSERT_EQ(GlobalSize(unknown.drop()), 0u);
    EXPECT_EQ(PathsOf(unknown.drop()), c.paths) << "ending where its pages end";
  }
}

// The suite runs in Japanese, where the ANSI names are in code page 932; each is converted on
// its own, and one that is not valid there keeps its place with U+FFFD for what cannot be
// decoded, so that the batch reports it.
TEST(DroppedPaths, AnsiListsAreConvertedNameByName) {
  ASSERT_EQ(GetACP(), 932u);
  // "C:\日付.txt", then names with a lead byte that has no trail byte, then "C:\b".
  HDROP drop = GlobalBlock(List("C:\\\x93\xfa\x95t.txt\0C:\\a\x82\0C:\\\x82 \x93\xfa\0C:\\b\0\0"s));
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(PathsOf(drop),
            (std::vector<Text>{u"C:\\日付.txt", u"C:\\a\uFFFD", u"C:\\\uFFFD 日", u"C:\\b"}));
}

// A frame run as administrator still takes Explorer's drops: its filter lets them through.
TEST(DropFrame, LetsDropsThroughItsMessageFilter) {
  HWND frame = CreateWindowExW(0, L"BUTTON", L"", WS_POPUP | BS_GROUPBOX, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(LetDropsThrough(frame));
  DestroyWindow(frame);
}

class NoBatches final : public DropFormHandler {
 public:
  Batch RunDropBatch(BatchPaths, PathSource, BatchProgress&, MessageBoxes&, RenameLog&) override {
    return {};
  }
  void OnCommand(HWND, int) override {}
};

void SetClipboardText(const wchar_t* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  if (text) {
    const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
  }
  CloseClipboard();
}

// Files as Explorer's Copy puts them on the clipboard: a drop's block.
void SetClipboardFiles(const std::vector<std::wstring>& paths) {
  std::wstring names;
  for (const std::wstring& path : paths) names += path + L'\0';
  names += L'\0';
  const std::string block = List(names);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, block.size());
  std::memcpy(GlobalLock(data), block.data(), block.size());
  GlobalUnlock(data);
  SetClipboardData(CF_HDROP, data);
  CloseClipboard();
}

// The window menu holds the form's four items above 閉じる, with a separator before it, each
// with its access key and its key, and shows what each would do now.
TEST(DropForm, WindowMenuHoldsItsItemsAboveCloseAndShowsTheirState) {
  static const ControlLayout controls[] = {
      {ControlKind::kFrame, 101, u"frame", 240, 240, 4095, 2655}};
  static const DropFormDesign design{L"MenuTestForm", {u"Test", 4680, 3285, controls}, 101, 0};
  NoBatches handler;
  HWND form = ShowDropForm(design, handler, SW_HIDE);
  ASSERT_NE(form, nullptr);
  HMENU menu = GetSystemMenu(form, FALSE);
  ASSERT_NE(menu, nullptr);
  const auto text = [&](int at) {
    wchar_t buffer[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(at), buffer, 64, MF_BYPOSITION);
    return FromW(buffer, wcslen(buffer));
  };
  // Windows ends the menu with 閉じる; Wine adds an item of its own after it.
  int close = -1;
  for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
    if (GetMenuItemID(menu, i) == SC_CLOSE) close = i;
  }
  ASSERT_GE(close, 5);
  EXPECT_NE(GetMenuState(menu, static_cast<UINT>(close - 1), MF_BYPOSITION) & MF_SEPARATOR, 0u);
  EXPECT_EQ(text(close - 5), u"元に戻す(&U)\tCtrl+Z");
  EXPECT_EQ(text(close - 4), u"やり直し(&Y)\tCtrl+Y");
  EXPECT_EQ(text(close - 3), u"貼り付け(&P)\tCtrl+V");
  EXPECT_EQ(text(close - 2), texts::kMenuSendTo);
  const UINT takeBack = GetMenuItemID(menu, close - 5), putBack = GetMenuItemID(menu, close - 4),
             paste = GetMenuItemID(menu, close - 3), sendTo = GetMenuItemID(menu, close - 2);
  const auto state = [&](UINT item) {
    SendMessageW(form, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    return GetMenuState(menu, item, MF_BYCOMMAND);
  };
  SetClipboardText(nullptr);
  EXPECT_NE(state(takeBack) & MF_GRAYED, 0u) << "nothing to take back yet";
  EXPECT_NE(state(putBack) & MF_GRAYED, 0u) << "nothing to put back yet";
  EXPECT_NE(state(paste) & MF_GRAYED, 0u) << "nothing to paste";
  SetClipboardFiles({});
  EXPECT_NE(state(paste) & MF_GRAYED, 0u) << "a list of files that names none";
  SetClipboardFiles({L"C:\\docs\\a.txt"});
  EXPECT_EQ(state(paste) & MF_GRAYED, 0u);
  SetClipboardText(L"C:\\docs\\a.txt\r\n");
  EXPECT_EQ(state(paste) & MF_GRAYED, 0u);
  SetClipboardText(L"not a path");
  EXPECT_NE(state(paste) & MF_GRAYED, 0u);
  const Text link = ShortcutPath(SendToFolder().path, kProgramName);
  DeleteFileW(W(link));
  EXPECT_EQ(state(sendTo) & MF_CHECKED, 0u);
  ASSERT_EQ(WriteShortcut(link, ProgramPath()), 0u);
  EXPECT_NE(state(sendTo) & MF_CHECKED, 0u);
  DeleteFileW(W(link));
  SetClipboardText(nullptr);
  DestroyWindow(form);
  // The form ends the message loop when it goes; this test has none to end.
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

class RecordedBatches final : public DropFormHandler {
 public:
  Batch RunDropBatch(BatchPaths paths, PathSource, BatchProgress&, MessageBoxes&,
                     RenameLog&) override {
    std::vector<Text> given(paths.begin(), paths.end());
    const std::lock_guard<std::mutex> lock(mutex_);
    batches_.push_back(std::move(given));
    return {};
  }
  void OnCommand(HWND, int) override {}
  std::vector<std::vector<Text>> batches() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return batches_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<Text>> batches_;
};

// Runs the thread's messages until done says so or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

// A block written from outside: one committed page, the next reserved and unreadable, and a
// list of names that runs to the page's end with no 0 to end it. The window counts and reads
// it within the page, lists nothing from it, and takes the next drop as any other.
TEST(DropForm, AMalformedBlockOfOnePageIsReadWithinItsPage) {
  static const ControlLayout controls[] = {
      {ControlKind::kFrame, 101, u"frame", 240, 240, 4095, 2655}};
  static const DropFormDesign design{L"MalformedDropForm", {u"Test", 4680, 3285, controls}, 101, 0};
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  auto* block = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(block, nullptr);
  ASSERT_NE(VirtualAlloc(block, page, MEM_COMMIT, PAGE_READWRITE), nullptr);
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(block, &header, sizeof(header));
  for (std::size_t at = sizeof(DROPFILES); at + 1 < page; at += 2) {
    block[at] = 'a';
    block[at + 1] = 0;
  }

  RecordedBatches handler;
  HWND form = ShowDropForm(design, handler, SW_HIDE);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(PostMessageW(form, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0));
  EXPECT_TRUE(PumpUntil([&] { return handler.batches().size() == 1; }, 10000));
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0)
      << "the window answers";
  HDROP next = GlobalBlock(List(u"C:\\docs\\a.txt\0\0"s));
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(PostMessageW(form, WM_DROPFILES, reinterpret_cast<WPARAM>(next), 0));
  EXPECT_TRUE(PumpUntil([&] { return handler.batches().size() == 2; }, 10000));
  const std::vector<std::vector<Text>> batches = handler.batches();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0], std::vector<Text>{}) << "no whole name in the page";
  EXPECT_EQ(batches[1], std::vector<Text>{u"C:\\docs\\a.txt"});
  // The progress's controls stay while a batch runs or waits: the window goes when both ended.
  EXPECT_TRUE(PumpUntil([&] { return GetDlgItem(form, kProgressBarId) == nullptr; }, 10000));
  DestroyWindow(form);
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace stamp
