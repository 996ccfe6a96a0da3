#include "win/clipboard_win.h"

#include <shellapi.h>

#include <cstring>

#include "win/dropped_paths_win.h"
#include "core/path_lines.h"

namespace stamp {
namespace {

// Another program may hold the clipboard open for a moment, as a clipboard viewer does after
// each change: a few short waits let it finish before the paste gives up.
constexpr int kOpenTries = 10;
constexpr DWORD kOpenWaitMs = 20;

class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) {
    for (int attempt = 0; attempt < kOpenTries && !open_; ++attempt) {
      if (attempt > 0) Sleep(kOpenWaitMs);
      open_ = OpenClipboard(owner) != 0;
    }
  }
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool open() const { return open_; }

 private:
  bool open_ = false;
};

// A copy of the clipboard's drop block, in memory of the paste's own: the clipboard keeps its
// block, and DroppedPaths, which reads a block within its bounds, ends with freeing it.
HDROP CopiedDrop(HANDLE data) {
  const SIZE_T size = GlobalSize(data);
  const void* from = size ? GlobalLock(data) : nullptr;
  if (!from) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (void* to = copy ? GlobalLock(copy) : nullptr) {
    std::memcpy(to, from, size);
    GlobalUnlock(copy);
  }
  GlobalUnlock(data);
  return static_cast<HDROP>(copy);
}

std::vector<Text> DropPaths(HDROP copy) {
  if (!copy) return {};
  const DroppedPaths dropped(copy);
  return {dropped.paths().begin(), dropped.paths().end()};
}

// The clipboard's text up to its ending 0, never beyond its block.
Text ClipboardText(HANDLE data) {
  const SIZE_T size = GlobalSize(data);
  const auto* text = size ? static_cast<const char16_t*>(GlobalLock(data)) : nullptr;
  if (!text) return Text();
  const std::size_t most = size / sizeof(char16_t);
  std::size_t length = 0;
  while (length < most && text[length] != 0) ++length;
  Text copied(text, length);
  GlobalUnlock(data);
  return copied;
}

}  // namespace

std::vector<Text> ClipboardPaths(HWND owner) {
  HDROP drop = nullptr;
  Text text;
  {
    const OpenedClipboard clipboard(owner);
    if (!clipboard.open()) return {};
    if (HANDLE data = GetClipboardData(CF_HDROP)) {
      drop = CopiedDrop(data);
    } else if (HANDLE textData = GetClipboardData(CF_UNICODETEXT)) {
      text = ClipboardText(textData);
    }
  }
  // Read once the clipboard is free again: a large paste holds up no other program.
  std::vector<Text> paths = DropPaths(drop);
  return paths.empty() ? PathLines(text) : paths;
}

bool ClipboardHasPaths(HWND owner) {
  if (!IsClipboardFormatAvailable(CF_HDROP) && !IsClipboardFormatAvailable(CF_UNICODETEXT)) {
    return false;
  }
  return !ClipboardPaths(owner).empty();
}

}  // namespace stamp
