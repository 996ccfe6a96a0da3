// The paths a paste takes from the clipboard: the files Explorer copied, or text of one full path
// a line.
#include "win/clipboard_win.h"

#include <shellapi.h>

#include <cstring>

#include "core/path_lines.h"
#include "win/dropped_paths_win.h"
#include "win/scoped_win.h"

namespace stamp {
namespace {

// Another program may hold the clipboard open for a moment, as a clipboard viewer does after
// each change: a few short waits let it finish before the paste gives up.
constexpr int kOpenTries = 10;
constexpr DWORD kOpenWaitMs = 20;

// A copy of the clipboard's drop block, in memory of the paste's own: the clipboard keeps its
// block, and DroppedPaths, which reads a block within its bounds, ends with freeing it.
HDROP CopiedDrop(HANDLE data) {
  const SIZE_T size = GlobalSize(data);
  const LockedGlobal from(size ? data : nullptr);
  if (!from.get()) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (const LockedGlobal to(copy); to.get()) std::memcpy(to.get(), from.get(), size);
  return static_cast<HDROP>(copy);
}

std::vector<Text> DropPaths(HDROP copy) {
  if (!copy) return {};
  const DroppedPaths dropped(copy);
  const BatchPaths given = dropped.paths();
  std::vector<Text> paths;
  for (const TextView path : given) paths.emplace_back(path);
  return paths;
}

// The clipboard's text up to its ending 0, never beyond its block.
Text ClipboardText(HANDLE data) {
  const SIZE_T size = GlobalSize(data);
  const LockedGlobal block(size ? data : nullptr);
  const auto* text = static_cast<const char16_t*>(block.get());
  if (!text) return Text();
  const std::size_t most = size / sizeof(char16_t);
  std::size_t length = 0;
  while (length < most && text[length] != 0) ++length;
  return Text(text, length);
}

}  // namespace

std::vector<Text> ClipboardPaths(HWND owner) {
  HDROP drop = nullptr;
  Text text;
  {
    const OpenedClipboard clipboard(owner, kOpenTries, kOpenWaitMs);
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
