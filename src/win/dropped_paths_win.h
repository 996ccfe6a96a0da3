// The reading of a drop: the paths the shell's block holds, read in place and never beyond it.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "core/path.h"

namespace stamp {

// The paths of one drop, read in place from the shell's block in one pass (DragQueryFileW
// walks the block from its start for every index, which makes a large drop quadratic), and
// never beyond the block: a malformed block gives no path, and a name that the block's end cuts
// short is left out. It touches no window, so any thread may read a drop. The views stay valid
// while this lives; it ends the drop with DragFinish.
class DroppedPaths {
 public:
  explicit DroppedPaths(HDROP drop);
  ~DroppedPaths();
  DroppedPaths(const DroppedPaths&) = delete;
  DroppedPaths& operator=(const DroppedPaths&) = delete;
  const std::vector<TextView>& paths() const { return views_; }
  // How many paths the constructor would read from the block, read within the same bounds;
  // the drop is not ended.
  static std::size_t Count(HDROP drop);

 private:
  HDROP drop_;
  const void* block_ = nullptr;
  std::vector<Text> converted_;  // the paths of an ANSI block, in UTF-16
  std::vector<TextView> views_;
};

}  // namespace stamp
