// A drop's block comes from another program: its names are read only within the block's bounds.
#include "win/dropped_paths_win.h"

#include <shlobj.h>

#include <cstdint>
#include <cstring>

#include "win/fs_win.h"

namespace stamp {
namespace {

// Hands each name of a drop's list to take, with its length: the names follow one another, each
// ended by a 0, and an empty name ends the list. Nothing at or beyond end is read; a name that
// end cuts short is not taken: it is no whole name, and may name another item.
template <typename Char, typename Take>
void WalkNames(const BYTE* first, const BYTE* end, Take take) {
  const auto readable = [end](const Char* at) {
    return reinterpret_cast<const BYTE*>(at) < end &&
           static_cast<std::size_t>(end - reinterpret_cast<const BYTE*>(at)) >= sizeof(Char);
  };
  for (const auto* name = reinterpret_cast<const Char*>(first); readable(name) && *name != 0;) {
    std::size_t length = 0;
    while (readable(name + length) && name[length] != 0) ++length;
    if (!readable(name + length)) return;
    take(name, length);
    name += length + 1;
  }
}

// A guard page faults on its first read: it is how a thread's stack grows.
bool ReadableProtection(DWORD protection) {
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  return (protection & PAGE_GUARD) == 0 && (protection & kReadable) != 0;
}

// How many bytes of a drop's block, from block on, may be read: its size where the system knows
// it, as for the blocks the shell allocates; else the rest of the committed, readable region that
// holds it, as for a block written into the process from outside. 0 when neither is had.
std::size_t ReadableBytes(HDROP drop, const void* block) {
  if (const SIZE_T size = GlobalSize(drop)) return size;
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(block, &region, sizeof(region)) != sizeof(region) ||
      region.State != MEM_COMMIT || !ReadableProtection(region.Protect)) {
    return 0;
  }
  const auto* regionEnd = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
  return static_cast<std::size_t>(regionEnd - static_cast<const BYTE*>(block));
}

}  // namespace

DroppedPaths::DroppedPaths(HDROP drop) : drop_(drop), block_(GlobalLock(drop)) {
  if (!block_) return;
  const auto* base = static_cast<const BYTE*>(block_);
  const std::size_t size = ReadableBytes(drop, block_);
  if (size < sizeof(DROPFILES)) return;
  DROPFILES header;
  std::memcpy(&header, base, sizeof(header));
  // A list must start after the header and within the block; a UTF-16 one on a character's
  // boundary, as its names are read in place.
  if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size) return;
  const BYTE* first = base + header.pFiles;
  const BYTE* end = base + size;
  if (header.fWide) {
    if (reinterpret_cast<std::uintptr_t>(first) % alignof(char16_t) != 0) return;
    // Counted first, so that the views take one block of their exact size: a list grown by
    // doubling leaves the heap its earlier blocks, as large again as the last.
    std::size_t count = 0;
    WalkNames<char16_t>(first, end, [&count](const char16_t*, std::size_t) { ++count; });
    views_.reserve(count);
    WalkNames<char16_t>(first, end, [this](const char16_t* name, std::size_t length) {
      views_.emplace_back(name, length);
    });
    return;
  }
  WalkNames<char>(first, end, [this](const char* name, std::size_t length) {
    converted_.push_back(DecodeAnsiMarked(std::string_view(name, length)));
  });
  for (const Text& path : converted_) views_.emplace_back(path);
}

DroppedPaths::~DroppedPaths() {
  if (block_) GlobalUnlock(drop_);
  DragFinish(drop_);
}

}  // namespace stamp
