// What the main window tells of the last batch it ran, in one line of its frame: how many
// names it gave, took back or put back, how many it could not, what a stop left, and the key
// that turns it.
#pragma once

#include <cstddef>

#include "core/path.h"

namespace stamp {

enum class ResultKind { kRename, kTakeBack, kPutBack };

struct BatchResult {
  ResultKind kind = ResultKind::kRename;
  std::size_t done = 0;    // renamed, taken back or put back
  std::size_t failed = 0;  // left as they were, each with its reason
  bool listed = false;     // the report that lists them is shown
  std::size_t left = 0;    // not reached: a stop came first
  bool stopped = false;
  // The last batch's record can be turned with the key the line names.
  bool reversible = false;
};

// 「3 件の名前を変更しました。元に戻す: Ctrl+Z」: the facts one sentence each, counts grouped in
// threes as the progress shows them.
Text ResultLine(const BatchResult& result);

}  // namespace stamp
