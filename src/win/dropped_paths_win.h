// The reading of a drop: the paths the shell's block holds, read in place and never beyond it.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/batch_paths.h"
#include "core/path.h"

namespace stamp {

// The paths of one drop, read in place from the shell's block in one pass (DragQueryFileW
// walks the block from its start for every index, which makes a large drop quadratic), and
// never beyond the block: a malformed block gives no path, and a name that the block's end cuts
// short is left out. It touches no window, so any thread may read a drop. The paths stay valid
// while this lives; it ends the drop with DragFinish.
class DroppedPaths {
 public:
  explicit DroppedPaths(HDROP drop);
  ~DroppedPaths();
  DroppedPaths(const DroppedPaths&) = delete;
  DroppedPaths& operator=(const DroppedPaths&) = delete;
  // A UTF-16 block's names in place, by where each starts; an ANSI block's as views of their
  // UTF-16 texts.
  BatchPaths paths() const;
  // How many paths the constructor would read from the block, read within the same bounds;
  // the drop is not ended.
  static std::size_t Count(HDROP drop);

 private:
  HDROP drop_;
  const void* block_ = nullptr;
  // A UTF-16 block: its first name, and where each name starts from it, in units, with one entry
  // past the last name's 0 (4 bytes a path: a drop may hold a hundred thousand).
  const char16_t* first_ = nullptr;
  std::unique_ptr<std::uint32_t[]> starts_;
  std::size_t names_ = 0;
  std::vector<Text> converted_;  // the paths of an ANSI block, in UTF-16
  std::vector<TextView> views_;
};

}  // namespace stamp
