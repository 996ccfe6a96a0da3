// The report window: sized to its rows within the work area of its monitor, never larger (a
// window taller than the work area puts its title bar or its OK button out of reach), so that a
// list of any length scrolls instead of growing. The list asks for its rows as it draws them,
// so ten thousand rows cost no more to show than the few on the screen.
#include "win/report_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "core/program_name.h"
#include "core/texts.h"
#include "win/dpi_win.h"
#include "win/error_text_win.h"
#include "win/message_box_win.h"
#include "win/message_loop_win.h"
#include "win/scoped_win.h"
#include "win/system_function_win.h"
#include "win/ui_win.h"
#include "win/wide_win.h"

namespace stamp {
namespace {

// A list view draws an item through a buffer of a few hundred characters; a row shows no more
// than that, and the rest of a path is in the copy.
constexpr std::size_t kShownChars = 250;

struct ReportList {
  HWND hwnd = nullptr;
  const ReportSection* section = nullptr;
  int pathRoom = 0;  // pixels a path's text may take in its column
};

struct ReportWindow {
  Form form;
  const ReportContent* content = nullptr;
  std::vector<ReportList> lists;
  // Each section's heading (empty for a section without one) and its list's index in lists (-1
  // when it has no rows); every section's notes, in order.
};

int MetricForDpi(int index, UINT dpi) {
  using ForDpi = int(WINAPI*)(int, UINT);
  static const auto forDpi = SystemFunction<ForDpi>(L"user32.dll", "GetSystemMetricsForDpi");
  return forDpi ? forDpi(index, dpi) : MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), 96);
}

int TextWidth(HDC dc, TextView text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()),
                        static_cast<int>(text.size()), &size);
  return size.cx;
}

// The height text takes wrapped at width.
int WrappedHeight(HDC dc, const Text& text, int width) {
  RECT rect{0, 0, width, 0};
  DrawTextW(dc, W(text), -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  return rect.bottom - rect.top;
}

HWND AddChild(HWND parent, const wchar_t* cls, const Text& text, DWORD style, DWORD exStyle,
              int id) {
  return CreateWindowExW(exStyle, cls, W(text), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

void AddColumn(HWND list, int index, const char16_t* caption) {
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_SUBITEM;
  column.pszText = const_cast<wchar_t*>(W(caption));
  column.iSubItem = index;
  SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(&column));
}

void OnCreate(ReportWindow& self) {
  HWND hwnd = self.form.hwnd;
  // OK comes first in the tab order, so that it has the focus whenever the window is activated.
  AddChild(hwnd, L"BUTTON", texts::kReportOk, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, IDOK);
  AddChild(hwnd, L"BUTTON", texts::kReportCopy, BS_PUSHBUTTON | WS_TABSTOP, 0, kReportCopyId);
  // The icon of the message box it stands for, beside the first heading.
  AddChild(hwnd, L"STATIC", Text(), SS_ICON, 0, kReportIconId);
  int id = kReportFirstListId, headingId = kReportFirstHeadingId, noteId = kReportFirstNoteId;
  for (const ReportSection& section : self.content->sections) {
    AddChild(hwnd, L"STATIC", section.heading, SS_LEFT | SS_NOPREFIX, 0, headingId++);
    if (!section.rows.empty()) {
      ReportList& list = self.lists.emplace_back();
      list.section = &section;
      list.hwnd =
          AddChild(hwnd, WC_LISTVIEWW, Text(),
                   LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP,
                   WS_EX_CLIENTEDGE, id++);
      SendMessageW(list.hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                   LVS_EX_FULLROWSELECT);
      AddColumn(list.hwnd, 0, texts::kReportItemColumn);
      AddColumn(list.hwnd, 1, texts::kReportReasonColumn);
      SendMessageW(list.hwnd, LVM_SETITEMCOUNT, section.rows.size(), 0);
    }
    for (const Text& note : section.notes) {
      AddChild(hwnd, L"STATIC", note, SS_LEFT | SS_NOPREFIX, 0, noteId++);
    }
  }
}

void Place(HWND child, int left, int top, int width, int height) {
  SetWindowPos(child, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sizes the window to size and moves it inside work: centred over the owner (or the work area)
// when center is set, else kept where it stands as far as work allows.
void PlaceWindow(HWND hwnd, SIZE size, const RECT& work, HWND owner, bool center) {
  const int width = static_cast<int>(size.cx), height = static_cast<int>(size.cy);
  RECT place{};
  GetWindowRect(hwnd, &place);
  if (center) {
    RECT around = work;
    if (owner) GetWindowRect(owner, &around);
    place.left = (around.left + around.right - width) / 2;
    place.top = (around.top + around.bottom - height) / 2;
  }
  const int left =
      std::clamp(static_cast<int>(place.left), static_cast<int>(work.left),
                 std::max(static_cast<int>(work.left), static_cast<int>(work.right) - width));
  const int top =
      std::clamp(static_cast<int>(place.top), static_cast<int>(work.top),
                 std::max(static_cast<int>(work.top), static_cast<int>(work.bottom) - height));
  SetWindowPos(hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Places the controls for dpi within work, measured in the window's font, and gives the size the
// window takes around them.
SIZE PlaceControls(ReportWindow& self, UINT dpi, const RECT& work) {
  HWND hwnd = self.form.hwnd;
  const int d = static_cast<int>(dpi);
  const WindowDc windowDc(hwnd);
  const SelectedObject selected(windowDc.get(), self.form.font);
  HDC dc = windowDc.get();
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int lineHeight = static_cast<int>(metrics.tmHeight);

  const int margin = TwipsToPixels(180, d), gap = TwipsToPixels(120, d);
  // A button's caption stands inside its focus rectangle, a few pixels in from its edge.
  const int focusInset = MulDiv(4, d, 96);
  const int buttonHeight = std::max(TwipsToPixels(375, d), lineHeight + 2 * focusInset);
  const int buttonWidth = std::max(
      TwipsToPixels(1095, d),
      std::max(TextWidth(dc, texts::kReportOk), TextWidth(dc, texts::kReportCopy)) + 2 * margin);

  const SIZE frame = WindowSizeFor(hwnd, 0, 0, dpi);
  const int frameWidth = static_cast<int>(frame.cx), frameHeight = static_cast<int>(frame.cy);
  const int maxClientWidth = (work.right - work.left) - frameWidth;
  const int maxClientHeight = (work.bottom - work.top) - frameHeight;

  // The lists' columns: as wide as their widest text, if the work area allows.
  const int edges = 2 * MetricForDpi(SM_CXEDGE, dpi);
  const int scroll = MetricForDpi(SM_CXVSCROLL, dpi);
  const int pad = MulDiv(16, d, 96);  // a list view draws a cell's text a few pixels in
  const int narrowest = std::max(1, std::min({TextWidth(dc, u"."), TextWidth(dc, u"i"),
                                              TextWidth(dc, u"l"), TextWidth(dc, u"'")}));
  int pathWidth = TextWidth(dc, texts::kReportItemColumn) + pad;
  int reasonWidth = TextWidth(dc, texts::kReportReasonColumn) + pad;
  for (const ReportList& list : self.lists) {
    for (const ReportRow& row : list.section->rows) {
      // A path too long to fit the screen even in its narrowest letters is not measured.
      const bool beyond = row.path.size() > static_cast<std::size_t>(maxClientWidth / narrowest);
      pathWidth = std::max(pathWidth, (beyond ? maxClientWidth : TextWidth(dc, row.path)) + pad);
      reasonWidth = std::max(reasonWidth, TextWidth(dc, row.reason) + pad);
    }
  }
  // A long path takes at most two thirds of the work area, so that the reasons of the other
  // rows stay beside their paths and not a screen's width away; the middle of a wider path
  // gives way.
  pathWidth = std::min(pathWidth, std::max(TextWidth(dc, texts::kReportItemColumn) + pad,
                                           static_cast<int>(work.right - work.left) * 2 / 3));
  int contentWidth = 2 * buttonWidth + gap;
  if (!self.lists.empty())
    contentWidth = std::max(contentWidth, pathWidth + reasonWidth + scroll + edges);
  for (const ReportSection& section : self.content->sections) {
    contentWidth =
        std::max(contentWidth, TextWidth(dc, section.heading) + MetricForDpi(SM_CXICON, dpi) + gap);
  }
  for (const ReportSection& section : self.content->sections) {
    for (const Text& note : section.notes)
      contentWidth = std::max(contentWidth, TextWidth(dc, note));
  }
  const int clientWidth = std::min(contentWidth + 2 * margin, maxClientWidth);
  const int inner = clientWidth - 2 * margin;
  const int columns = inner - scroll - edges;
  if (pathWidth + reasonWidth > columns) {
    reasonWidth = std::min(reasonWidth, std::max(columns / 2, columns - pathWidth));
    pathWidth = columns - reasonWidth;
  }

  // Rows and the list's header, as the list measures them.
  int rowHeight = lineHeight, headerHeight = lineHeight;
  for (ReportList& list : self.lists) {
    Place(list.hwnd, 0, 0, inner, 10 * (lineHeight + gap));
    SendMessageW(list.hwnd, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(pathWidth, 0));
    SendMessageW(list.hwnd, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(reasonWidth, 0));
    // The first row stands right under the header.
    RECT item{};
    item.left = LVIR_BOUNDS;
    if (SendMessageW(list.hwnd, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item))) {
      rowHeight = std::max(rowHeight, static_cast<int>(item.bottom - item.top));
      headerHeight = std::max(headerHeight, static_cast<int>(item.top));
    }
    list.pathRoom = pathWidth - pad;
  }

  const int iconSize = MetricForDpi(SM_CXICON, dpi);
  const int textLeft = margin + iconSize + gap, textWidth = inner - iconSize - gap;
  // The height a section's heading takes (none without one); the first stands beside the icon.
  const auto headingHeight = [&](std::size_t i) {
    const Text& heading = self.content->sections[i].heading;
    const int height = heading.empty() ? 0 : WrappedHeight(dc, heading, i == 0 ? textWidth : inner);
    return i == 0 ? std::max(height, iconSize) : height;
  };
  int fixed = margin + buttonHeight + margin;
  for (std::size_t i = 0; i < self.content->sections.size(); ++i) {
    if (const int height = headingHeight(i); height > 0) fixed += height + gap;
    for (const Text& note : self.content->sections[i].notes) {
      fixed += WrappedHeight(dc, note, inner) + gap;
    }
  }
  std::size_t totalRows = 0;
  for (const ReportList& list : self.lists) {
    fixed += headerHeight + edges + gap;
    totalRows += list.section->rows.size();
  }
  // The rows the work area leaves room for, shared among the lists by their lengths.
  const int roomRows = std::max(1, (maxClientHeight - fixed) / std::max(1, rowHeight));

  int y = margin;
  HWND icon = GetDlgItem(hwnd, kReportIconId);
  if (HICON shown =
          static_cast<HICON>(LoadImageW(nullptr, self.content->failed ? IDI_ERROR : IDI_INFORMATION,
                                        IMAGE_ICON, iconSize, iconSize, LR_SHARED))) {
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(shown), 0);
  }
  Place(icon, margin, y, iconSize, iconSize);
  std::size_t note = 0, listIndex = 0;
  for (std::size_t i = 0; i < self.content->sections.size(); ++i) {
    HWND heading = GetDlgItem(hwnd, kReportFirstHeadingId + static_cast<int>(i));
    // The first heading stands beside the icon, centred on it; the others at the margin.
    const int headingTaken = headingHeight(i);
    if (i == 0) {
      const int text = WrappedHeight(dc, self.content->sections[0].heading, textWidth);
      Place(heading, textLeft, y + (headingTaken - text) / 2, textWidth, text);
    } else {
      Place(heading, margin, y, inner, headingTaken);
    }
    if (headingTaken > 0) y += headingTaken + gap;
    if (!self.content->sections[i].rows.empty()) {
      ReportList& list = self.lists[listIndex++];
      const std::size_t rows = list.section->rows.size();
      std::size_t visible = rows;
      if (totalRows > static_cast<std::size_t>(roomRows)) {
        visible = std::max<std::size_t>(1, static_cast<std::size_t>(roomRows) * rows / totalRows);
      }
      const int height = headerHeight + edges + static_cast<int>(visible) * rowHeight;
      Place(list.hwnd, margin, y, inner, height);
      y += height + gap;
    }
    for (const Text& text : self.content->sections[i].notes) {
      const int height = WrappedHeight(dc, text, inner);
      Place(GetDlgItem(hwnd, kReportFirstNoteId + static_cast<int>(note++)), margin, y, inner,
            height);
      y += height + gap;
    }
  }
  const int okLeft = margin + inner - buttonWidth;
  Place(GetDlgItem(hwnd, IDOK), okLeft, y, buttonWidth, buttonHeight);
  Place(GetDlgItem(hwnd, kReportCopyId), okLeft - gap - buttonWidth, y, buttonWidth, buttonHeight);
  const int clientHeight = std::min(y + buttonHeight + margin, maxClientHeight);
  return {clientWidth + frameWidth, clientHeight + frameHeight};
}

// Lays the window out for dpi within work, centred over the owner (or the work area) when
// center is set, else where it stands.
void Layout(ReportWindow& self, UINT dpi, const RECT& work, HWND owner, bool center) {
  HWND hwnd = self.form.hwnd;
  if (self.form.font) DeleteObject(self.form.font);
  self.form.font = CreateMessageFont(dpi);
  self.form.dpi = dpi;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(self.form.font), FALSE);
  }
  PlaceWindow(hwnd, PlaceControls(self, dpi, work), work, owner, center);
}

RECT WorkAreaOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// A row's text as the list asks for it: the path shortened in its middle to its column.
void OnDisplayInfo(ReportWindow& self, NMLVDISPINFOW& info) {
  const auto index = static_cast<std::size_t>(info.hdr.idFrom - kReportFirstListId);
  if (index >= self.lists.size() || !(info.item.mask & LVIF_TEXT) || info.item.cchTextMax <= 0) {
    return;
  }
  ReportList& list = self.lists[index];
  const auto row = static_cast<std::size_t>(info.item.iItem);
  if (info.item.iItem < 0 || row >= list.section->rows.size()) return;
  // Only the rows on the screen are asked for, so a path is measured only when it is drawn.
  Text text = list.section->rows[row].reason;
  if (info.item.iSubItem == 0) {
    const WindowDc dc(list.hwnd);
    const SelectedObject selected(dc.get(), self.form.font);
    text = ShortenedInMiddle(list.section->rows[row].path, kShownChars, [&](TextView shown) {
      return TextWidth(dc.get(), shown) <= list.pathRoom;
    });
  }
  const std::size_t length =
      std::min(text.size(), static_cast<std::size_t>(info.item.cchTextMax) - 1);
  std::memcpy(info.item.pszText, text.data(), length * sizeof(wchar_t));
  info.item.pszText[length] = L'\0';
}

void CopyAll(ReportWindow& self) {
  const Text copy = ReportCopy(*self.content);
  const OpenedClipboard clipboard(self.form.hwnd);
  if (!clipboard.open()) return;
  EmptyClipboard();
  const std::size_t bytes = (copy.size() + 1) * sizeof(char16_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    bool filled = false;
    if (const LockedGlobal data(memory); data.get()) {
      std::memcpy(data.get(), copy.c_str(), bytes);
      filled = true;
    }
    // The clipboard takes the block, unlocked, as its own; a block it refused is the window's.
    if (!filled || !SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
}

LRESULT CALLBACK ReportProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ReportWindow* self = FormState<ReportWindow>(hwnd, message, lParam);
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      OnCreate(*self);
      return 0;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOW) {
        OnDisplayInfo(*self, *reinterpret_cast<NMLVDISPINFOW*>(lParam));
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kReportCopyId) {
        CopyAll(*self);
      } else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        CloseModal(self->form);
      }
      return 0;
    case WM_CLOSE:
      CloseModal(self->form);
      return 0;
    case WM_DPICHANGED: {
      const RECT suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      Layout(*self, HIWORD(wParam), WorkAreaOf(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)),
             nullptr, false);
      return 0;
    }
  }
  return FormMessage(self->form, message, wParam, lParam);
}

}  // namespace

void ShowReport(HWND owner, const ReportContent& content) {
  if (content.sections.empty()) return;
  const UINT icon = content.failed ? MB_ICONERROR : MB_ICONINFORMATION;
  if (RowCount(content) <= 1) {
    ShowMessage(owner, ReportText(content), kProgramName, icon);
    return;
  }
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterFormClass(kReportClass, ReportProc);
  ReportWindow self;
  self.content = &content;
  self.form.layout = {kProgramName, 0, 0, {}};
  self.form.defaultButtonId = IDOK;
  if (!CreateForm(self.form, kReportClass, kFixedWindowStyle, owner, &self)) {
    ShowMessage(owner, ReportText(content), kProgramName, icon);
    return;
  }
  HMONITOR monitor = owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                           : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  const UINT dpi = owner ? DpiOf(owner) : DpiOf(GetDesktopWindow());
  Layout(self, dpi, WorkAreaOf(monitor), owner, true);
  const ACCEL copyKeys[] = {{FVIRTKEY | FCONTROL, 'C', kReportCopyId},
                            {FVIRTKEY | FCONTROL, VK_INSERT, kReportCopyId}};
  HACCEL keys = CreateAcceleratorTableW(const_cast<ACCEL*>(copyKeys), 2);
  RunModal(self.form, owner, keys);
  if (keys) DestroyAcceleratorTable(keys);
}

}  // namespace stamp
