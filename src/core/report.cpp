// The report that ends a batch: every path left unchanged, with its reason.
#include "core/report.h"

#include <algorithm>

#include "core/decimal.h"
#include "core/progress.h"
#include "core/texts.h"

namespace stamp {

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
    case kReasonReplacedBeforeTakeBack:
      return texts::kReplacedBeforeTakeBack;
    case kReasonReplacedBeforePutBack:
      return texts::kReplacedBeforePutBack;
    case kReasonSettingsTooLarge:
      return texts::kSettingsTooLarge;
    default:
      return systemReason(code);
  }
}

namespace {

// A path of blanks, or none, is shown in quotes, so that its row still says what was given.
Text Shown(const Text& path) {
  if (path.find_first_not_of(u' ') != Text::npos) return path;
  return u"\"" + path + u"\"";
}

bool LowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// heading, with the count of its rows when there are two or more.
Text Counted(TextView heading, std::size_t rows) {
  Text counted(heading);
  if (rows >= 2 && !heading.empty()) {
    counted += texts::kSectionCountBefore;
    counted += GroupedDecimal(rows);
    counted += texts::kSectionCountAfter;
  }
  return counted;
}

}  // namespace

ReportContent BatchReport(const FailureList& failures, SystemReason systemReason,
                          const PathList& fellBack, TextView heading) {
  ReportContent content;
  // A path shown in a box of its own is listed too, in its place, whenever there is a report.
  content.failed = failures.count() > 0 || failures.leftByClose() > 0;
  if (content.failed) {
    ReportSection& section = content.sections.emplace_back();
    if (failures.count() > 0) {
      section.heading =
          Counted(heading.empty() ? TextView(texts::kRenameFailed) : heading, failures.count());
    }
    section.rows.reserve(failures.count());
    for (const Failure& failure : failures.listed()) {
      section.rows.push_back({Shown(failure.path), ReasonText(failure.code, systemReason)});
    }
    if (failures.leftByClose() > 0) {
      section.notes.push_back(texts::kLeftByCloseBefore + GroupedDecimal(failures.leftByClose()) +
                              texts::kLeftByCloseAfter);
    }
  }
  if (fellBack.count() > 0) {
    ReportSection& section = content.sections.emplace_back();
    section.heading = Counted(texts::kFellBack, fellBack.count());
    section.rows.reserve(fellBack.count());
    for (const ReportRow& row : fellBack.listed())
      section.rows.push_back({Shown(row.path), row.reason});
  }
  if (!fellBack.sidecars().empty()) {
    ReportSection& section = content.sections.emplace_back();
    section.heading = Counted(texts::kSidecarsNotGiven, fellBack.sidecars().size());
    section.rows.reserve(fellBack.sidecars().size());
    for (const Text& path : fellBack.sidecars()) section.rows.push_back({Shown(path), Text()});
  }
  return content;
}

std::size_t RowCount(const ReportContent& content) {
  std::size_t rows = 0;
  for (const ReportSection& section : content.sections) rows += section.rows.size();
  return rows;
}

Text ReportText(const ReportContent& content) {
  Text text;
  const auto part = [&text] {
    if (!text.empty()) text += u"\r\n\r\n";
  };
  for (const ReportSection& section : content.sections) {
    if (!section.heading.empty()) {
      part();
      text += section.heading;
      if (!section.rows.empty()) text += u"\r\n";
    }
    for (const ReportRow& row : section.rows) {
      text += u"\r\n";
      text += row.path;
      if (!row.reason.empty()) {
        text += texts::kReasonSeparator;
        text += row.reason;
      }
    }
    for (const Text& note : section.notes) {
      part();
      text += note;
    }
  }
  return text;
}

Text ReportCopy(const ReportContent& content) {
  Text copy;
  for (const ReportSection& section : content.sections) {
    if (!section.heading.empty()) {
      copy += section.heading;
      copy += u"\r\n";
    }
    for (const ReportRow& row : section.rows) {
      copy += row.path;
      copy += u'\t';
      copy += row.reason;
      copy += u"\r\n";
    }
  }
  return copy;
}

Text MiddleShortened(TextView text, std::size_t kept) {
  std::size_t head = (kept + 1) / 2, tail = kept - head;
  if (head < text.size() && LowSurrogate(text[head])) --head;
  if (tail > 0 && LowSurrogate(text[text.size() - tail])) --tail;
  return Text(text.substr(0, head)) + u'…' + Text(text.substr(text.size() - tail));
}

Text ProgressText(std::size_t done, std::size_t total) {
  return GroupedDecimal(done) + texts::kProgressOf + GroupedDecimal(total) + texts::kProgressUnit;
}

}  // namespace stamp
