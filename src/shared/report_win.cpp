// A message box grows with its text and is never taller than its screen allows on its own: a
// box taller than the work area puts its title bar or its OK button out of reach.
#include "report_win.h"

#include "fs_win.h"
#include "ui_win.h"
#include "wide_win.h"

namespace stamp {
namespace {

int MetricForDpi(int index, UINT dpi) {
  using ForDpi = int(WINAPI*)(int, UINT);
  static const auto forDpi = SystemFunction<ForDpi>(L"user32.dll", "GetSystemMetricsForDpi");
  return forDpi ? forDpi(index, dpi) : MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), 96);
}

}  // namespace

Text FittedFailureReport(HWND owner, const FailureList& failures, const PathList& fellBack,
                         TextView heading) {
  HMONITOR monitor = owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                           : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  Text report = FailureReport(failures, ErrorText, kReportedFailures, fellBack, heading);
  if (!GetMonitorInfoW(monitor, &info)) return report;
  const UINT dpi = owner ? DpiOf(owner) : DpiOf(GetDesktopWindow());
  HFONT font = CreateMessageFont(dpi);
  HDC dc = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int line = metrics.tmHeight + metrics.tmExternalLeading;
  const int workWidth = info.rcWork.right - info.rcWork.left;
  const int workHeight = info.rcWork.bottom - info.rcWork.top;
  // Besides its text a box has its title bar, its frame, the margins round the text and the row
  // of its button: counted generously, as lines of its font.
  const int frame = 2 * (MetricForDpi(SM_CYFIXEDFRAME, dpi) + MetricForDpi(SM_CYEDGE, dpi));
  const int around = MetricForDpi(SM_CYCAPTION, dpi) + frame + 7 * line;
  // Narrower than either Windows or Wine lets a box's text grow, so that a wrapped line is
  // counted with no fewer rows than the box gives it.
  const int width = workWidth / 2;
  for (std::size_t listed = kReportedFailures; listed > 1; --listed) {
    RECT rect{0, 0, width, 0};
    DrawTextW(dc, W(report), -1, &rect,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
    if (rect.bottom - rect.top + around <= workHeight) break;
    report = FailureReport(failures, ErrorText, listed - 1, fellBack, heading);
  }
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return report;
}

}  // namespace stamp
