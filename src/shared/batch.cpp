// A batch goes on past a failing path; only the first few failures are kept whole, so a drop of
// any size reports in bounded memory.
#include "batch.h"

#include <algorithm>
#include <utility>

#include "decimal.h"
#include "device_name.h"
#include "texts.h"

namespace stamp {

void FailureList::Add(TextView path, std::uint32_t code) {
  if (listed_.size() < kReportedFailures) listed_.push_back({Text(path), code});
  ++count_;
}

bool Batch::MeetsFirst(TextView path, std::uint32_t problem) {
  if (std::find(shown_.begin(), shown_.end(), problem) == shown_.end()) {
    shown_.push_back(problem);
    return true;
  }
  failures.Add(path, problem);
  return false;
}

Text ReasonText(std::uint32_t code, SystemReason systemReason) {
  switch (code) {
    case kReasonSettingsMissing:
      return texts::kSettingsMissing;
    case kReasonSettingsForbidden:
      return texts::kSettingsForbidden;
    case kReasonNoDate:
      return texts::kNoDate;
    case kReasonDeviceName:
      return texts::kDeviceName;
    default:
      return systemReason(code);
  }
}

namespace {

// The rows a line takes in a message box, counted as in kReportRowWidth. Every character from
// U+1100 on but the half-width forms counts two: more than some take, never less.
std::size_t Rows(TextView line) {
  std::size_t width = 0;
  for (const char16_t c : line) {
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    const bool halfWidth = c >= 0xFF61 && c <= 0xFFDC;
    width += c >= 0x1100 && !surrogate && !halfWidth ? 2 : 1;
  }
  return std::max<std::size_t>(1, (width + kReportRowWidth - 1) / kReportRowWidth);
}

}  // namespace

Text FailureReport(const FailureList& failures, SystemReason systemReason) {
  Text report;
  std::size_t shown = 0;
  if (failures.count() > 0) {
    report = texts::kRenameFailed;
    report += u"\r\n";
    std::size_t rows = 0;
    for (const Failure& failure : failures.listed()) {
      Text line = failure.path;
      line += texts::kReasonSeparator;
      line += ReasonText(failure.code, systemReason);
      rows += Rows(line);
      if (shown > 0 && rows > kReportRows) break;
      report += u"\r\n";
      report += line;
      ++shown;
    }
  }
  if (failures.count() > shown) {
    report += u"\r\n\r\n";
    report += texts::kMoreFailedBefore;
    report += Decimal(failures.count() - shown);
    report += texts::kMoreFailedAfter;
  }
  if (failures.leftByClose() > 0) {
    if (!report.empty()) report += u"\r\n\r\n";
    report += texts::kLeftByCloseBefore;
    report += Decimal(failures.leftByClose());
    report += texts::kLeftByCloseAfter;
  }
  return report;
}

namespace {

std::optional<Text> LongPath(LongNames& longNames, TextView given, Text path, Batch& batch) {
  std::uint32_t error = 0;
  Text longPath = longNames.LongName(path, error);
  if (error == 0) return longPath;
  batch.failures.Add(given, error);
  return std::nullopt;
}

}  // namespace

std::optional<Text> CommandLinePath(LongNames& longNames, TextView given, Batch& batch) {
  return LongPath(longNames, given, ItemPath(given), batch);
}

std::optional<Text> DroppedPath(LongNames& longNames, TextView given, Batch& batch) {
  Text path = ItemPath(given);
  if (!MayHoldShortName(path)) return path;
  return LongPath(longNames, given, std::move(path), batch);
}

Text ProgressText(std::size_t done, std::size_t total) {
  return GroupedDecimal(done) + texts::kProgressOf + GroupedDecimal(total) + texts::kProgressUnit;
}

void RunDropPaths(LongNames& longNames, const std::vector<TextView>& paths, BatchProgress* progress,
                  Batch& batch, const std::function<void(const Text& path)>& one) {
  if (progress) progress->total = paths.size();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (progress && progress->stop) {
      batch.failures.LeaveUnchanged(paths.size() - i + progress->queuedPaths);
      progress->stopped = true;
      return;
    }
    if (const auto path = DroppedPath(longNames, paths[i], batch)) one(*path);
    if (progress) progress->done = i + 1;
  }
}

std::uint32_t RenameInFolder(Renamer& renamer, TextView from, TextView to) {
  const Text target = TrimmedName(to);
  if (!StaysInFolder(from, target)) return kErrorInvalidName;
  if (SameName(NameOf(from), NameOf(target))) return kErrorAlreadyExists;
  if (IsDeviceName(NameOf(target))) return kReasonDeviceName;
  return renamer.Rename(from, target);
}

}  // namespace stamp
