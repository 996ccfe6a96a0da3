// A batch goes on past a failing path; only the first few failures are kept whole, so a drop of
// any size reports in bounded memory.
#include "batch.h"

#include "texts.h"
#include "utf.h"

namespace stamp {

void FailureList::Add(TextView path, std::uint32_t code) {
  if (listed_.size() < kReportedFailures) listed_.push_back({Text(path), code});
  ++count_;
}

Text FailureReportHeading() { return texts::kRenameFailed; }

Text FailureReportTail(std::size_t unlisted) {
  return texts::kMoreFailedBefore + Decimal(unlisted) + texts::kMoreFailedAfter;
}

std::uint32_t RenameInFolder(Renamer& renamer, TextView from, TextView to) {
  if (!StaysInFolder(from, to)) return kErrorInvalidName;
  return renamer.Rename(from, to);
}

}  // namespace stamp
