// The reading of a drop's paths. Its block comes from another program: its names are read only
// within the block's bounds.
#include "win/dropped_paths_win.h"

#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "win/ansi_win.h"
#include "win/scoped_win.h"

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

// The list of a drop's block: where its first name starts, where the block ends, and whether
// the names are UTF-16; nothing when the block is malformed.
struct NameList {
  const BYTE* first;
  const BYTE* end;
  bool wide;
};

std::optional<NameList> FindList(HDROP drop, const void* block) {
  if (!block) return std::nullopt;
  const auto* base = static_cast<const BYTE*>(block);
  const std::size_t size = ReadableBytes(drop, block);
  if (size < sizeof(DROPFILES)) return std::nullopt;
  DROPFILES header;
  std::memcpy(&header, base, sizeof(header));
  // A list must start after the header and within the block; a UTF-16 one on a character's
  // boundary, as its names are read in place.
  if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size) return std::nullopt;
  const BYTE* first = base + header.pFiles;
  if (header.fWide && reinterpret_cast<std::uintptr_t>(first) % alignof(char16_t) != 0) {
    return std::nullopt;
  }
  return NameList{first, base + size, header.fWide != FALSE};
}

std::size_t CountNames(const NameList& list) {
  std::size_t count = 0;
  const auto counted = [&count](const auto*, std::size_t) { ++count; };
  if (list.wide) {
    WalkNames<char16_t>(list.first, list.end, counted);
  } else {
    WalkNames<char>(list.first, list.end, counted);
  }
  return count;
}

}  // namespace

DroppedPaths::DroppedPaths(HDROP drop) : drop_(drop), block_(GlobalLock(drop)) {
  const std::optional<NameList> list = FindList(drop, block_);
  if (!list) return;
  // A table's starts count units from the first name in 32 bits: a block too large for that
  // (4 GiB of names and more) is read as views instead.
  const bool table = static_cast<std::size_t>(list->end - list->first) / sizeof(char16_t) <
                     std::size_t{0xFFFFFFFF};
  if (list->wide && table) {
    // Counted first, so that the table takes one block of its exact size: a list grown by
    // doubling leaves the heap its earlier blocks, as large again as the last.
    const std::size_t count = CountNames(*list);
    if (count == 0) return;
    first_ = reinterpret_cast<const char16_t*>(list->first);
    starts_ = std::make_unique_for_overwrite<std::uint32_t[]>(count + 1);
    // The second walk reads the same names; the table is never written past its count.
    WalkNames<char16_t>(list->first, list->end, [&](const char16_t* name, std::size_t length) {
      if (names_ == count) return;
      const auto start = static_cast<std::uint32_t>(name - first_);
      starts_[names_] = start;
      starts_[++names_] = start + static_cast<std::uint32_t>(length) + 1;
    });
    return;
  }
  if (list->wide) {
    views_.reserve(CountNames(*list));
    WalkNames<char16_t>(list->first, list->end, [this](const char16_t* name, std::size_t length) {
      views_.emplace_back(name, length);
    });
    return;
  }
  WalkNames<char>(list->first, list->end, [this](const char* name, std::size_t length) {
    converted_.push_back(DecodeAnsiMarked(std::string_view(name, length)));
  });
  for (const Text& path : converted_) views_.emplace_back(path);
}

BatchPaths DroppedPaths::paths() const {
  if (first_) return BatchPaths(first_, std::span<const std::uint32_t>(starts_.get(), names_ + 1));
  return BatchPaths(views_);
}

std::size_t DroppedPaths::Count(HDROP drop) {
  const LockedGlobal block(drop);
  const std::optional<NameList> list = FindList(drop, block.get());
  return list ? CountNames(*list) : 0;
}

DroppedPaths::~DroppedPaths() {
  if (block_) GlobalUnlock(drop_);
  DragFinish(drop_);
}

}  // namespace stamp
