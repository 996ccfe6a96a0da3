// What a batch keeps of the paths it left unchanged, and the one report that lists them when the
// batch ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "errors.h"
#include "path.h"

namespace stamp {

struct Failure {
  Text path;
  std::uint32_t code;
};

// The report lists at most this many paths, one line each, and then how many more failed.
constexpr std::size_t kReportedFailures = 8;
// A message box wraps a long line into rows. The listed lines take at most kReportRows rows, a
// row being counted as kReportRowWidth half-width characters (a full-width one counts two),
// narrower than the box either Windows or Wine draws: with the heading, the counts, the caption
// and the button, the box then stays within a 768-pixel screen at 96 DPI and a 1080-pixel one at
// 150 %, whatever the paths' lengths. The first failure is listed whatever its length.
constexpr std::size_t kReportRowWidth = 40;
constexpr std::size_t kReportRows = 24;

// Only the first few failures are kept whole, so that a batch of any size reports in bounded
// memory.
class FailureList {
 public:
  void Add(TextView path, std::uint32_t code);
  // count paths were not taken at all because the window was closed.
  void LeaveUnchanged(std::size_t count) { leftByClose_ += count; }
  // Nothing to report: no path failed and none was left by a close.
  bool empty() const { return count_ == 0 && leftByClose_ == 0; }
  std::size_t count() const { return count_; }
  std::size_t leftByClose() const { return leftByClose_; }
  // The first kReportedFailures failures, in the order they happened; the report may show fewer.
  const std::vector<Failure>& listed() const { return listed_; }

 private:
  std::vector<Failure> listed_;
  std::size_t count_ = 0;
  std::size_t leftByClose_ = 0;
};

// Paths that were renamed with a stamp other than their own kind's (a file without a capture
// time, stamped with its modification time): the first few kept whole, the rest counted.
class PathList {
 public:
  void Add(TextView path);
  bool empty() const { return count_ == 0; }
  std::size_t count() const { return count_; }
  const std::vector<Text>& listed() const { return listed_; }

 private:
  std::vector<Text> listed_;
  std::size_t count_ = 0;
};

// The system's text for an error code; the Win32 layer gives it.
using SystemReason = Text (*)(std::uint32_t code);

// The reason shown for a failure: the programs' own message, or the system's text.
Text ReasonText(std::uint32_t code, SystemReason systemReason);

// A heading, each listed path that fits with its reason on one line (at most listed of them, and
// always the first), the count of the rest, and the count of those a close left unchanged; then,
// under a heading of their own, the paths that fell back, as many as listed and fit, and the
// count of the rest. The Win32 layer lowers listed until the box fits the screen, as it
// measures it. The heading is the batch's own (none given) or a take-back's. Counts are grouped
// in threes, as the progress shows them.
Text FailureReport(const FailureList& failures, SystemReason systemReason,
                   std::size_t listed = kReportedFailures, const PathList& fellBack = {},
                   TextView heading = {});

}  // namespace stamp
