// The modal loop: however it ends, the form is gone and its owner enabled before the call
// returns, since the form's state lives on the caller's stack.
#include "win/ui_win.h"
#include "win/dpi_win.h"
#include "win/message_loop_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/result_line.h"
#include "core/utf.h"
#include "stamps/stamp.h"
#include "win/wide_win.h"
#include "window/removal_form.h"
#include "window/result_line_win.h"
#include "window/stamp_forms.h"

namespace stamp {
namespace {

struct TestForm {
  Form form;
};

LRESULT CALLBACK TestFormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TestForm* self = FormState<TestForm>(hwnd, message, lParam);
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_CREATE && !self->form.layout.controls.empty()) BuildControls(self->form);
  if (message == WM_CLOSE) {
    CloseModal(self->form);
    return 0;
  }
  return FormMessage(self->form, message, wParam, lParam);
}

class Modal : public testing::Test {
 protected:
  void SetUp() override {
    RegisterFormClass(L"ModalTestForm", TestFormProc);
    owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    state_.form.layout = {u"modal", 1440, 1440, {}};
    form_ = CreateForm(state_.form, L"ModalTestForm", kFixedWindowStyle, owner_, &state_);
    ASSERT_NE(form_, nullptr);
  }
  void TearDown() override {
    if (IsWindow(form_)) DestroyWindow(form_);
    DestroyWindow(owner_);
  }
  // A message of kind message waiting in this thread's queue, taken out.
  static bool Waiting(UINT message, WPARAM* wParam = nullptr) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, message, message, PM_REMOVE)) return false;
    if (wParam) *wParam = msg.wParam;
    return true;
  }

  HWND owner_ = nullptr;
  TestForm state_;
  HWND form_ = nullptr;
};

TEST_F(Modal, AQuitRequestDestroysTheFormAndIsPassedOn) {
  PostQuitMessage(7);
  RunModal(state_.form, owner_);
  EXPECT_FALSE(IsWindow(form_));
  EXPECT_TRUE(IsWindowEnabled(owner_));
  WPARAM code = 0;
  EXPECT_TRUE(Waiting(WM_QUIT, &code));
  EXPECT_EQ(code, 7u);
}

TEST_F(Modal, ClosingEndsItWithoutAQuitRequest) {
  PostMessageW(form_, WM_CLOSE, 0, 0);
  RunModal(state_.form, owner_);
  EXPECT_FALSE(IsWindow(form_));
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_FALSE(Waiting(WM_QUIT));
}

// A close sent from another thread is handled while the loop waits for a posted message: the
// loop must end without one. The marker posted afterwards is still waiting only if it did.
TEST_F(Modal, ACloseSentFromOutsideTheLoopEndsIt) {
  constexpr UINT kMarker = WM_APP + 1;
  const DWORD thread = GetCurrentThreadId();
  std::thread other([this, thread] {
    SendMessageW(form_, WM_CLOSE, 0, 0);
    Sleep(500);
    PostThreadMessageW(thread, kMarker, 0, 0);
  });
  RunModal(state_.form, owner_);
  other.join();
  EXPECT_FALSE(IsWindow(form_));
  EXPECT_TRUE(Waiting(kMarker));
}

// The width of text in control's font.
int TextWidth(HWND control, TextView text) {
  const Text line(text);
  HDC dc = GetDC(control);
  HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, W(line), static_cast<int>(line.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return size.cx;
}

LOGFONTW FontOf(HWND control) {
  LOGFONTW face{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(face), &face);
  return face;
}

// Every caption, label and list item is drawn in the system's message font at the window's DPI,
// never smaller, and its line stands inside its control (a button's inside its focus rectangle,
// one pixel wide and two in from its edge at 96 DPI): a control too small for it grows, a
// button keeping its right and top edges, and the client area holds it with the room the layout
// leaves below its controls. Run at the session's DPI: ctest runs this at 96, 120, 144 and 192 DPI.
TEST(EveryDpi, EachCaptionIsInTheMessageFontAndItsLineFitsItsControl) {
  RegisterFormClass(L"CaptionTestForm", TestFormProc);
  for (const WindowLayout& layout : {Form1Layout(u"Dovrel"), Form2Layout()}) {
    TestForm state;
    state.form.layout = layout;
    HWND form = CreateForm(state.form, L"CaptionTestForm", kFixedWindowStyle, nullptr, &state);
    ASSERT_NE(form, nullptr);
    const UINT dpi = DpiOf(form);
    const int d = static_cast<int>(dpi);
    HFONT message = CreateMessageFont(dpi);
    LOGFONTW expected{};
    GetObjectW(message, sizeof(expected), &expected);
    DeleteObject(message);
    // A list holds what its window puts in it, and the form is laid out again for it.
    for (const ControlLayout& control : layout.controls) {
      if (control.kind != ControlKind::kList) continue;
      for (TextView pattern : kOfferedPatterns) {
        const Text item(pattern);
        SendMessageW(GetDlgItem(form, control.id), LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(W(item)));
      }
      ApplyLayout(state.form, dpi);
    }
    // The margin the layout leaves below its lowest control.
    int leastRoomBelow = TwipsToPixels(layout.clientHeight, d);
    for (const ControlLayout& control : layout.controls) {
      const PixelRect drawn = ToPixels(control, d);
      leastRoomBelow = std::min(leastRoomBelow,
                                TwipsToPixels(layout.clientHeight, d) - drawn.top - drawn.height);
    }
    for (const ControlLayout& control : layout.controls) {
      SCOPED_TRACE(testing::Message() << "control " << control.id << " at " << dpi << " DPI");
      HWND child = GetDlgItem(form, control.id);
      const LOGFONTW font = FontOf(child);
      EXPECT_EQ(font.lfHeight, expected.lfHeight);
      EXPECT_EQ(Text(reinterpret_cast<const char16_t*>(font.lfFaceName)),
                Text(reinterpret_cast<const char16_t*>(expected.lfFaceName)));
      RECT client{};
      GetClientRect(child, &client);
      HDC dc = GetDC(child);
      HGDIOBJ previous =
          SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      const Text caption(control.caption);
      SIZE size{};
      GetTextExtentPoint32W(dc, W(caption), static_cast<int>(caption.size()), &size);
      SelectObject(dc, previous);
      ReleaseDC(child, dc);
      RECT placed{};
      GetWindowRect(child, &placed);
      MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&placed), 2);
      const PixelRect drawn = ToPixels(control, d);
      if (control.kind == ControlKind::kButton) {
        const int margin = MulDiv(3, d, 96);
        EXPECT_LE(metrics.tmHeight, client.bottom - 2 * margin);
        EXPECT_LE(size.cx, client.right - 2 * margin);
        EXPECT_EQ(placed.right, drawn.left + drawn.width) << "keeps its right edge";
        EXPECT_EQ(placed.top, drawn.top) << "keeps its top edge";
      } else if (control.kind == ControlKind::kLabel) {
        EXPECT_LE(metrics.tmHeight, client.bottom);
        EXPECT_LE(size.cx, client.right);
        EXPECT_EQ(placed.left, drawn.left);
        EXPECT_EQ(placed.top, drawn.top);
        if (control.id == kForm2Example) {
          for (TextView pattern : kOfferedPatterns) {
            EXPECT_LE(TextWidth(child, ExampleLine(pattern)), client.right) << ToUtf8(pattern);
          }
        }
      } else if (control.kind == ControlKind::kList) {
        // Each item whole, and four rows, with no scroll bar.
        for (TextView pattern : kOfferedPatterns) {
          EXPECT_LE(TextWidth(child, pattern), client.right) << ToUtf8(pattern);
        }
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        EXPECT_EQ(style & (WS_VSCROLL | WS_HSCROLL), 0u)
            << "no scroll bar; list " << placed.right - placed.left << "x"
            << placed.bottom - placed.top << " extent "
            << SendMessageW(child, LB_GETHORIZONTALEXTENT, 0, 0);
        const auto row = static_cast<int>(SendMessageW(child, LB_GETITEMHEIGHT, 0, 0));
        EXPECT_LE(4 * row, client.bottom);
        EXPECT_EQ(placed.left, drawn.left);
        EXPECT_EQ(placed.top, drawn.top);
      }
      RECT formClient{};
      GetClientRect(form, &formClient);
      EXPECT_GE(formClient.bottom, placed.bottom + leastRoomBelow)
          << "the client area holds it with the layout's margin";
      EXPECT_LE(placed.right, formClient.right);
    }
    DestroyWindow(form);
  }
}

// The result line stands inside the frame below its caption, in the message font, and holds the
// longest line any batch gives (every fact at once, each count of six digits) whole, wrapped at
// the line's width as the label draws it. Run at 96, 120, 144 and 192 DPI, as above.
TEST(EveryDpi, TheResultLineHoldsTheLongestResultInsideTheFrame) {
  RegisterFormClass(L"ResultTestForm", TestFormProc);
  for (const WindowLayout& layout : {Form1Layout(u"Dovrel"), OmbrastLayout()}) {
    TestForm state;
    state.form.layout = layout;
    HWND form = CreateForm(state.form, L"ResultTestForm", kFixedWindowStyle, nullptr, &state);
    ASSERT_NE(form, nullptr);
    const ControlLayout& frameLayout = layout.controls[0];
    ASSERT_EQ(frameLayout.kind, ControlKind::kFrame);
    AddResultLine(state.form, frameLayout);
    HWND line = GetDlgItem(form, kResultLineId);
    ASSERT_NE(line, nullptr);
    Text longest;
    for (ResultKind kind : {ResultKind::kRename, ResultKind::kTakeBack, ResultKind::kPutBack}) {
      Text text = ResultLine({kind, 999999, 999999, true, 999999, true, true});
      if (text.size() > longest.size()) longest = std::move(text);
    }
    SetResultLine(state.form, longest);
    wchar_t shown[512]{};
    GetWindowTextW(line, shown, 512);
    EXPECT_EQ(FromW(shown, std::wcslen(shown)), longest) << "its text is the control's";

    RECT client{};
    GetClientRect(line, &client);
    HDC dc = GetDC(line);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT needed{0, 0, client.right, 0};
    DrawTextW(dc, W(longest), static_cast<int>(longest.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, previous);
    ReleaseDC(line, dc);
    SCOPED_TRACE(testing::Message() << "at " << state.form.dpi << " DPI");
    EXPECT_LE(needed.right, client.right);
    EXPECT_LE(needed.bottom, client.bottom) << "the longest line, wrapped, fits its height";
    EXPECT_EQ(FontOf(line).lfHeight, FontOf(GetDlgItem(form, frameLayout.id)).lfHeight);

    RECT frame{}, placed{};
    GetWindowRect(GetDlgItem(form, frameLayout.id), &frame);
    GetWindowRect(line, &placed);
    EXPECT_GE(placed.left, frame.left);
    EXPECT_LE(placed.right, frame.right);
    EXPECT_GE(placed.top, frame.top + metrics.tmHeight) << "below the frame's caption";
    EXPECT_LE(placed.bottom, frame.bottom);
    DestroyWindow(form);
  }
}

}  // namespace
}  // namespace stamp
