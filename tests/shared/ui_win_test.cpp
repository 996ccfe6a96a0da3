// The modal loop: however it ends, the form is gone and its owner enabled before the call
// returns, since the form's state lives on the caller's stack.
#include "shared/ui_win.h"

#include <gtest/gtest.h>

#include <thread>

namespace stamp {
namespace {

struct TestForm {
  Form form;
};

LRESULT CALLBACK TestFormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TestForm* self = FormState<TestForm>(hwnd, message, lParam);
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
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

}  // namespace
}  // namespace stamp
