// What a batch of paths (a command line, or one drop) keeps of its failures, and the one report
// that lists them when the batch ends.
#pragma once

#include <cstdint>
#include <vector>

#include "path.h"

namespace stamp {

// Error codes are the system's own (the Windows error codes); the Win32 layer turns them into
// the system's reasons. This one is also given when a new name would leave the item's folder.
constexpr std::uint32_t kErrorInvalidName = 123;

struct Failure {
  Text path;
  std::uint32_t code;
};

// The report lists this many paths and then how many more failed.
constexpr std::size_t kReportedFailures = 20;

class FailureList {
 public:
  void Add(TextView path, std::uint32_t code);
  bool empty() const { return count_ == 0; }
  std::size_t count() const { return count_; }
  // The first kReportedFailures failures, in the order they happened.
  const std::vector<Failure>& listed() const { return listed_; }

 private:
  std::vector<Failure> listed_;
  std::size_t count_ = 0;
};

// How a program's start ends: with its window shown, or at once with an exit code (non-zero
// when any path was reported or failed).
struct StartResult {
  bool showWindow;
  int exitCode;
};

// reason(code) gives the system's text for an error code.
template <typename Reason>
Text FailureReport(const FailureList& failures, Reason&& reason);

// The platform's rename: 0 when done, else the system's error code. It never replaces an
// existing item.
class Renamer {
 public:
  virtual std::uint32_t Rename(TextView from, TextView to) = 0;

 protected:
  ~Renamer() = default;
};

// Renames through the platform only when the new path keeps the item in its folder with a name
// of its own; 0 when done, else the error code.
std::uint32_t RenameInFolder(Renamer& renamer, TextView from, TextView to);

// --- implementation of the template ---
Text FailureReportHeading();
Text FailureReportTail(std::size_t unlisted);

template <typename Reason>
Text FailureReport(const FailureList& failures, Reason&& reason) {
  Text report = FailureReportHeading();
  for (const Failure& failure : failures.listed()) {
    report += u"\r\n\r\n";
    report += failure.path;
    report += u"\r\n";
    report += reason(failure.code);
  }
  if (failures.count() > failures.listed().size()) {
    report += u"\r\n\r\n";
    report += FailureReportTail(failures.count() - failures.listed().size());
  }
  return report;
}

}  // namespace stamp
