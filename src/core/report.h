// What a batch keeps of the paths it left unchanged, and the report that lists them when the
// batch ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/path.h"

namespace stamp {

struct Failure {
  Text path;
  std::uint32_t code;
};

// Every failure of a batch is kept, in the order it happened: the report lists each one, so
// that a user can see and copy every path that was left as it was.
class FailureList {
 public:
  void Add(TextView path, std::uint32_t code) { listed_.push_back({Text(path), code}); }
  // A path whose problem a box of its own has shown: the report lists it among the others, in
  // its place, but it makes no report on its own.
  void AddShown(TextView path, std::uint32_t code) {
    Add(path, code);
    ++shown_;
  }
  // count paths were not taken at all because the window was closed.
  void LeaveUnchanged(std::size_t count) { leftByClose_ += count; }
  // The count of paths not taken, told elsewhere than in the report (a stop's result line).
  std::size_t TakeLeft() { return std::exchange(leftByClose_, 0); }
  // Nothing to report: no path failed but those shown in their own box, and none was left by a
  // close.
  bool empty() const { return listed_.size() == shown_ && leftByClose_ == 0; }
  std::size_t count() const { return listed_.size(); }
  std::size_t leftByClose() const { return leftByClose_; }
  const std::vector<Failure>& listed() const { return listed_; }

 private:
  std::vector<Failure> listed_;
  std::size_t shown_ = 0;
  std::size_t leftByClose_ = 0;
};

// A row of a report: a path and its reason (a row may have none: its heading says it).
struct ReportRow {
  Text path;
  Text reason;
};

// The paths a batch's report lists for the user to know, each kind under its own heading, every
// one kept in the order it happened: those renamed with a stamp other than their own kind's (a
// file without a capture time, stamped with its modification time), each with what was stamped
// instead, and the sidecars left beside a renamed photo because the batch was not given them.
class PathList {
 public:
  void Add(TextView path, Text reason = {}) { listed_.push_back({Text(path), std::move(reason)}); }
  void AddSidecar(TextView path) { sidecars_.push_back(Text(path)); }
  bool empty() const { return listed_.empty() && sidecars_.empty(); }
  std::size_t count() const { return listed_.size(); }
  const std::vector<ReportRow>& listed() const { return listed_; }
  const std::vector<Text>& sidecars() const { return sidecars_; }

 private:
  std::vector<ReportRow> listed_;
  std::vector<Text> sidecars_;
};

// The system's text for an error code; the Win32 layer gives it.
using SystemReason = Text (*)(std::uint32_t code);

// The reason shown for a failure: the programs' own message, or the system's text.
Text ReasonText(std::uint32_t code, SystemReason systemReason);

// A report in the terms its window shows it: sections, each a heading (or none) over a list of
// paths with their reasons and then lines of its own (the count a close left unchanged).
// failed: some path was left unchanged, which the report's icon tells from a report that only
// informs.
struct ReportSection {
  Text heading;
  std::vector<ReportRow> rows;
  std::vector<Text> notes;
};
struct ReportContent {
  std::vector<ReportSection> sections;
  bool failed = true;
};

// The report of a batch: a section with every failed path and the count of the paths a close
// left unchanged, then a section with every path that fell back, then one with the sidecars the
// batch was not given. The failures' heading is the batch's own (none given) or a take-back's;
// a heading over two rows or more ends in their count, so that a long list says how long it is.
// Counts are grouped in threes, as the progress shows them.
ReportContent BatchReport(const FailureList& failures, SystemReason systemReason,
                          const PathList& fellBack = {}, TextView heading = {});
std::size_t RowCount(const ReportContent& content);
// The report as one text, as a message box shows it: each heading, a blank line and a line for
// each row (path, ": ", reason; the path alone without a reason), then each note after a blank
// line; sections are parted by a blank line.
Text ReportText(const ReportContent& content);
// What a copy of the report's lists gives: each section's heading on a line of its own, then
// one "path<TAB>reason" a line for its rows, each line ending in CRLF, every path whole; so a
// pasted copy still tells which section a row came from.
Text ReportCopy(const ReportContent& content);

// text, or as much of its start and of its end around "…" as fits (fits(TextView) says whether
// a text does) and holds at most maxChars characters; never splits a surrogate pair.
template <typename Fits>
Text ShortenedInMiddle(TextView text, std::size_t maxChars, const Fits& fits);
// The text kept characters of text make around "…": the larger half from its start, the rest
// from its end, each cut moved off the middle of a surrogate pair.
Text MiddleShortened(TextView text, std::size_t kept);

template <typename Fits>
Text ShortenedInMiddle(TextView text, std::size_t maxChars, const Fits& fits) {
  if (text.empty() || (text.size() <= maxChars && fits(text))) return Text(text);
  // The most characters kept, head and tail together, such that the result fits: found by
  // halving, since a longer part never measures narrower.
  std::size_t low = 0, high = std::min(text.size() - 1, maxChars > 0 ? maxChars - 1 : 0);
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (fits(TextView(MiddleShortened(text, middle)))) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return MiddleShortened(text, low);
}

}  // namespace stamp
