// The frame's result line in words: each fact of the last batch one sentence, the key that turns
// it last.
#include "core/result_line.h"

#include "core/decimal.h"
#include "core/texts.h"

namespace stamp {
namespace {

void Sentence(Text& line, TextView sentence) {
  if (!line.empty()) line += texts::kResultSeparator;
  line += sentence;
}

void Counted(Text& line, std::size_t count, TextView after) {
  Sentence(line, GroupedDecimal(count) + Text(after));
}

}  // namespace

Text ResultLine(const BatchResult& result) {
  Text line;
  if (result.stopped && result.left > 0) Sentence(line, texts::kResultStopped);
  const bool rename = result.kind == ResultKind::kRename;
  const bool back = result.kind == ResultKind::kTakeBack;
  if (result.done > 0) {
    Counted(line, result.done,
            rename ? texts::kResultRenamed
            : back ? texts::kResultTakenBack
                   : texts::kResultPutBack);
  }
  if (result.failed > 0) {
    Counted(line, result.failed,
            rename ? texts::kResultNotRenamed
            : back ? texts::kResultNotTakenBack
                   : texts::kResultNotPutBack);
    if (result.listed) line += texts::kResultListed;
  }
  if (result.left > 0) Counted(line, result.left, texts::kResultLeft);
  if (line.empty()) Sentence(line, texts::kResultNothing);
  if (result.done > 0 && result.reversible) {
    Sentence(line, back ? texts::kResultRedoKey : texts::kResultUndoKey);
  }
  return line;
}

}  // namespace stamp
