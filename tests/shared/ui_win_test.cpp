// The modal loop: however it ends, the form is gone and its owner enabled before the call
// returns, since the form's state lives on the caller's stack.
#include "shared/ui_win.h"

#include <gtest/gtest.h>

#include <thread>

#include "shared/wide_win.h"
#include "stamping/forms.h"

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

// Each button's text stands inside its focus rectangle at every DPI: its font is stepped down
// until a line of it fits the button's fixed height (the 設定 button of Form1 is 17 pixels high
// at 96 DPI) and its text the width, both less the rectangle's margin.
TEST(FitButtons, EachButtonsLineFitsInsideItsFocusRectangleAtEveryDpi) {
  RegisterFormClass(L"ButtonTestForm", TestFormProc);
  for (const WindowLayout& layout : {Form1Layout(u"Dovrel"), Form2Layout()}) {
    TestForm state;
    state.form.layout = layout;
    HWND form = CreateForm(state.form, L"ButtonTestForm", kFixedWindowStyle, nullptr, &state);
    ASSERT_NE(form, nullptr);
    for (const UINT dpi : {96u, 120u, 144u, 192u}) {
      ApplyLayout(state.form, dpi);
      for (const ControlLayout& control : layout.controls) {
        if (control.kind != ControlKind::kButton) continue;
        SCOPED_TRACE(testing::Message() << "button " << control.id << " at " << dpi << " DPI");
        HWND button = GetDlgItem(form, control.id);
        RECT client{};
        GetClientRect(button, &client);
        EXPECT_EQ(client.bottom, TwipsToPixels(control.height, static_cast<int>(dpi)));
        HDC dc = GetDC(button);
        HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        const Text caption(control.caption);
        SIZE size{};
        GetTextExtentPoint32W(dc, W(caption), static_cast<int>(caption.size()), &size);
        SelectObject(dc, previous);
        ReleaseDC(button, dc);
        const int margin = MulDiv(3, static_cast<int>(dpi), 96);
        EXPECT_LE(metrics.tmHeight, client.bottom - 2 * margin);
        EXPECT_LE(size.cx, client.right - 2 * margin);
        EXPECT_GE(metrics.tmHeight, 6) << "still a font one can read";
      }
    }
    DestroyWindow(form);
  }
}

}  // namespace
}  // namespace stamp
