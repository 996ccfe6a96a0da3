// The report that ends a batch: a bounded list of the paths left unchanged, with their reasons.
#include "report.h"

#include <algorithm>

#include "decimal.h"
#include "progress.h"
#include "texts.h"

namespace stamp {

void FailureList::Add(TextView path, std::uint32_t code) {
  if (listed_.size() < kReportedFailures) listed_.push_back({Text(path), code});
  ++count_;
}

void PathList::Add(TextView path) {
  if (listed_.size() < kReportedFailures) listed_.push_back(Text(path));
  ++count_;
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
    case kReasonNoPath:
      return texts::kNoPath;
    case kReasonNotFullPath:
      return texts::kNotFullPath;
    case kReasonOwnFile:
      return texts::kOwnFile;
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

// A path of blanks, or none, is shown in quotes, so that its line still says what was given.
Text Shown(const Text& path) {
  if (path.find_first_not_of(u' ') != Text::npos) return path;
  return u"\"" + path + u"\"";
}

}  // namespace

Text FailureReport(const FailureList& failures, SystemReason systemReason, std::size_t listed,
                   const PathList& fellBack, TextView heading) {
  Text report;
  std::size_t shown = 0;
  std::size_t rows = 0;
  if (failures.count() > 0) {
    report = heading.empty() ? Text(texts::kRenameFailed) : Text(heading);
    report += u"\r\n";
    for (const Failure& failure : failures.listed()) {
      Text line = Shown(failure.path);
      line += texts::kReasonSeparator;
      line += ReasonText(failure.code, systemReason);
      rows += Rows(line);
      if (shown > 0 && (rows > kReportRows || shown >= listed)) break;
      report += u"\r\n";
      report += line;
      ++shown;
    }
  }
  if (failures.count() > shown) {
    report += u"\r\n\r\n";
    report += texts::kMoreFailedBefore;
    report += GroupedDecimal(failures.count() - shown);
    report += texts::kMoreFailedAfter;
  }
  if (failures.leftByClose() > 0) {
    if (!report.empty()) report += u"\r\n\r\n";
    report += texts::kLeftByCloseBefore;
    report += GroupedDecimal(failures.leftByClose());
    report += texts::kLeftByCloseAfter;
  }
  if (!fellBack.empty()) {
    // The rows the failures took count against these too, so that the whole box fits.
    if (!report.empty()) report += u"\r\n\r\n";
    report += texts::kFellBack;
    report += u"\r\n";
    std::size_t listedBack = 0;
    for (const Text& path : fellBack.listed()) {
      const Text line = Shown(path);
      rows += Rows(line);
      if (listedBack > 0 && (rows > kReportRows || listedBack >= listed)) break;
      report += u"\r\n";
      report += line;
      ++listedBack;
    }
    if (fellBack.count() > listedBack) {
      report += u"\r\n\r\n";
      report += texts::kMoreFellBackBefore;
      report += GroupedDecimal(fellBack.count() - listedBack);
      report += texts::kMoreFellBackAfter;
    }
  }
  return report;
}

Text ProgressText(std::size_t done, std::size_t total) {
  return GroupedDecimal(done) + texts::kProgressOf + GroupedDecimal(total) + texts::kProgressUnit;
}

}  // namespace stamp
