// What a batch of paths (a command line, or one drop) keeps of its failures, and the one report
// that lists them when the batch ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "path.h"

namespace stamp {

// Error codes are the system's own (the Windows error codes); the Win32 layer turns them into
// the system's reasons.
// Given when a new name would leave the item's folder or, trimmed, would be empty.
constexpr std::uint32_t kErrorInvalidName = 123;
// Given when the new name, trimmed, is the item's own.
constexpr std::uint32_t kErrorAlreadyExists = 183;
// Given for a path in which a name could not be decoded (it holds U+FFFD).
constexpr std::uint32_t kErrorNoUnicodeTranslation = 1113;

// The programs' own reasons, written as application error codes (Windows keeps bit 29 of an
// error code for those), so that a failure carries one code whichever side gave it. Their
// texts are the programs' own messages.
constexpr std::uint32_t kOwnReason = 1u << 29;
constexpr std::uint32_t kReasonSettingsMissing = kOwnReason | 1;
constexpr std::uint32_t kReasonSettingsForbidden = kOwnReason | 2;
constexpr std::uint32_t kReasonNoDate = kOwnReason | 3;
constexpr std::uint32_t kReasonDeviceName = kOwnReason | 4;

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

// One batch: its failures, and which of the programs' own problems (the settings file's, a name
// without a stamp) it has shown in a box. Each problem is shown once a batch, for the first path
// that meets it; each later path that meets it is listed with it as its reason, so that a drop
// of any size asks the user once.
class Batch {
 public:
  FailureList failures;

  // path meets problem (an own reason): true the first time in this batch, when the caller
  // shows its box; after that the path is listed with the problem as its reason.
  bool MeetsFirst(TextView path, std::uint32_t problem);
  // Every path of the batch was done: none failed and none was shown in a box.
  bool allDone() const { return failures.empty() && shown_.empty(); }

 private:
  std::vector<std::uint32_t> shown_;
};

// How a program's start ends: with its window shown, or at once, and the exit code it gives
// when it ends (non-zero when any path was left unchanged).
struct StartResult {
  bool showWindow;
  int exitCode;
};

// The system's text for an error code; the Win32 layer gives it.
using SystemReason = Text (*)(std::uint32_t code);

// The reason shown for a failure: the programs' own message, or the system's text.
Text ReasonText(std::uint32_t code, SystemReason systemReason);

// A heading, each listed path that fits with its reason on one line, the count of the rest, and
// the count of those a close left unchanged.
Text FailureReport(const FailureList& failures, SystemReason systemReason);

// The platform's rename: 0 when done, else the system's error code. It never replaces an
// existing item.
class Renamer {
 public:
  virtual std::uint32_t Rename(TextView from, TextView to) = 0;

 protected:
  ~Renamer() = default;
};

// The platform's long-name lookup: the long form of a path, the path unchanged when the system
// has none. When the long form cannot be had for a path that may hold a short name, error is
// set to the system's reason and the path is not to be used.
class LongNames {
 public:
  virtual Text LongName(TextView path, std::uint32_t& error) = 0;

 protected:
  ~LongNames() = default;
};

// The path a batch works on for a path it was given (ItemPath): on the command line its long
// form; on a drop its long form only when a name may be a short one, so that other paths do not
// pay for the lookup. A path whose long form cannot be had goes in the batch's failures with the
// system's reason, and nothing is returned.
std::optional<Text> CommandLinePath(LongNames& longNames, TextView given, Batch& batch);
std::optional<Text> DroppedPath(LongNames& longNames, TextView given, Batch& batch);

// What a drop's batch and its window share while the batch runs on a thread of its own: the
// window asks it to stop (it was closed) and reads how far it is, for the progress it shows.
struct BatchProgress {
  std::atomic<bool> stop{false};
  // The paths of the drops queued behind this batch, which a stop leaves unchanged too; set
  // before stop, so that the batch that sees stop counts them in its report.
  std::atomic<std::size_t> queuedPaths{0};
  // Set by the batch when it stopped: its report then holds every path the close left.
  std::atomic<bool> stopped{false};
  std::atomic<std::size_t> total{0};
  std::atomic<std::size_t> done{0};
};

// How far a batch is, as its window shows it: "123 / 5,000 件".
Text ProgressText(std::size_t done, std::size_t total);

// One drop's paths in the shell's order, each taken completely (by one) before the next. When
// progress asks it to stop, the paths not yet taken are counted as left by the close; a path in
// hand is always finished, so that no rename is cut. The paths of the drops queued behind it are
// counted with them.
void RunDropPaths(LongNames& longNames, const std::vector<TextView>& paths, BatchProgress* progress,
                  Batch& batch, const std::function<void(const Text& path)>& one);

// Renames through the platform to the new path with its name trimmed as the system trims it
// (the extended form of a path, which reaches names that end in a dot or a space, would
// otherwise create one), and only when that keeps the item in its folder with a name of its
// own, not a device's. 0 when done, else the error code or own reason.
std::uint32_t RenameInFolder(Renamer& renamer, TextView from, TextView to);

}  // namespace stamp
