// What a batch keeps of the paths it left unchanged, and the report that lists them when the
// batch ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "errors.h"
#include "path.h"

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

// The system's text for an error code; the Win32 layer gives it.
using SystemReason = Text (*)(std::uint32_t code);

// The reason shown for a failure: the programs' own message, or the system's text.
Text ReasonText(std::uint32_t code, SystemReason systemReason);

// A report in the terms its window shows it: sections, each a heading over a list of paths with
// their reasons, and then lines of their own (the count a close left unchanged).
struct ReportRow {
  Text path;
  Text reason;
};
struct ReportSection {
  Text heading;
  std::vector<ReportRow> rows;
};
struct ReportContent {
  std::vector<ReportSection> sections;
  std::vector<Text> notes;
};

// The report of a batch's failures: one section with every failed path, and the count of the
// paths a close left unchanged.
ReportContent FailureContent(const FailureList& failures, SystemReason systemReason);
std::size_t RowCount(const ReportContent& content);
// The report as one text, as a message box shows it: each heading, a blank line and a line for
// each row (path, ": ", reason), then each note after a blank line.
Text ReportText(const ReportContent& content);
Text FailureReport(const FailureList& failures, SystemReason systemReason);
// What a copy of the report's list gives: one "path<TAB>reason" a line, each ending in CRLF,
// every path whole.
Text ReportCopy(const ReportContent& content);

// text, or as much of its start and of its end around "…" as fits (fits says whether a text
// does) and holds at most maxChars characters; never splits a surrogate pair.
Text ShortenedInMiddle(TextView text, std::size_t maxChars,
                       const std::function<bool(TextView)>& fits);

}  // namespace stamp
