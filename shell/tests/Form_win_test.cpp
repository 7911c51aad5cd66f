// Form windows that exist without a display: the hidden form's message-only window.
#include <windows.h>

#include <gtest/gtest.h>

#include "shell/Form.h"
#include "shell/tests/SettingsTest.h"

namespace {

using mrvtest::Rect;

// A derived form whose own handler counts the messages it is given.
struct CountingForm : aWinForm {
  CountingForm() : aWinForm("CountingForm", "CountingForm", Rect(0, 0, 100, 100)) {
    onWindowMessage = Count;
    onWindowMessageData = this;
  }
  static bool Count(void*, uint32_t message, uintptr_t, intptr_t, intptr_t*) {
    if (message == WM_DESTROY || message == WM_NCDESTROY) destroyMessages++;
    messages++;
    return false;
  }
  static int messages, destroyMessages;
};
int CountingForm::messages, CountingForm::destroyMessages;

TEST(FormWindow, ADestroyedFormsWindowNoLongerReachesItsHandlers) {
  CountingForm::messages = CountingForm::destroyMessages = 0;
  CountingForm* form = new CountingForm;
  ASSERT_TRUE(form->CreateFormWindow(kFormMessageOnly));
  HWND window = static_cast<HWND>(form->Window());
  SendMessageA(window, WM_USER, 0, 0);
  EXPECT_LT(0, CountingForm::messages);
  delete form;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(0, CountingForm::destroyMessages);
}

}  // namespace
