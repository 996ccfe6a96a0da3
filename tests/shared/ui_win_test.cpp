// The modal loop: however it ends, the form is gone and its owner enabled before the call
// returns, since the form's state lives on the caller's stack.
#include "win/ui_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "win/wide_win.h"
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
      if (control.kind == ControlKind::kList) {
        for (const char16_t* item : {u"yyyy年mm月dd日hh時nn分ss秒", u"yyyy／mm／dd_hh：nn：ss"}) {
          SendMessageW(child, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(item)));
        }
        FitLists(state.form);
      }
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
      const Text widest(u"yyyy年mm月dd日hh時nn分ss秒");
      SIZE item{};
      GetTextExtentPoint32W(dc, W(widest), static_cast<int>(widest.size()), &item);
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
      } else if (control.kind == ControlKind::kList) {
        EXPECT_GE(SendMessageW(child, LB_GETHORIZONTALEXTENT, 0, 0), item.cx)
            << "a list scrolls to its widest item";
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

}  // namespace
}  // namespace stamp
