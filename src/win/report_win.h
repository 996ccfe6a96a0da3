// The report that ends a batch: a message box for a single row, else a window of its own that
// lists every row, scrolls and copies.
#pragma once

#include <windows.h>

#include "core/report.h"

namespace stamp {

// The report window's class and its controls, by which a user's tools (and the tests) find it:
// each section's heading and then its list (report view: path, reason), then the notes, in
// that order among the window's children.
inline constexpr wchar_t kReportClass[] = L"StampReport";
inline constexpr int kReportCopyId = 1001;
inline constexpr int kReportIconId = 1002;
inline constexpr int kReportFirstListId = 1100;
inline constexpr int kReportFirstHeadingId = 1200;
inline constexpr int kReportFirstNoteId = 1300;

// Shows content modally over owner (none on the command line: on the primary monitor) and
// returns when it is closed; titled with the program's name. Nothing when content is empty.
void ShowReport(HWND owner, const ReportContent& content);

}  // namespace stamp
