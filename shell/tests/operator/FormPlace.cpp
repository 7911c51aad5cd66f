// Shows real form windows on a display and checks that each lands where the placement rules put
// it, and that a form moved on the screen saves where it stands. Prints one line per check and
// "failures=N" last; run by form-xvfb under Xvfb.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/Entries.h"
#include "shell/App.h"
#include "shell/Form.h"

namespace {

int failures = 0;

void Check(const char* what, const std::string& got, const std::string& expected) {
  bool ok = got == expected;
  if (!ok) failures++;
  std::printf("%s %s: [%s]%s%s\n", ok ? "ok" : "FAIL", what, got.c_str(), ok ? "" : " expected ",
              ok ? "" : ("[" + expected + "]").c_str());
}

std::string Text(long left, long top, long right, long bottom) {
  return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
         std::to_string(bottom);
}

std::string WindowRect(const aWinForm& form) {
  RECT r = {};
  GetWindowRect(static_cast<HWND>(form.Window()), &r);
  return Text(r.left, r.top, r.right, r.bottom);
}

std::string Key(const char* form) {
  aStrd program = App().programKey.node->key.text;
  return std::string(program.data, program.length) + "\\" + form;
}

void WritePosition(const char* form, const char* text) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, Key(form).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, "Position", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(strlen(text) + 1));
  RegCloseKey(key);
}

std::string ReadPosition(const char* form) {
  char text[256] = {};
  DWORD size = sizeof text - 1;
  if (RegGetValueA(HKEY_CURRENT_USER, Key(form).c_str(), "Position", RRF_RT_REG_SZ, nullptr, text,
                   &size) != ERROR_SUCCESS)
    return "(missing)";
  return text;
}

// Lets the window's messages run, as the message loop would.
void Pump() {
  MSG msg;
  for (int i = 0; i < 20; i++) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(10);
  }
}

}  // namespace

int main() {
  aClApp& app = App();
  RegDeleteTreeA(HKEY_CURRENT_USER, std::string(app.programKey.node->key.text.data,
                                                app.programKey.node->key.text.length)
                                        .c_str());
  int32_t width = 0, height = 0;
  ScreenSize(&width, &height);
  Check("screen", std::to_string(width) + "x" + std::to_string(height), "1024x768");

  WritePosition("FarRightForm", "5000 100 5300 300 0 1");
  WritePosition("FixedForm", "-900 50 -100 650 2 1");
  {
    // Saved far right of a 1024-pixel screen: moved to 1004, its width kept.
    aWinForm farRight("FarRightForm", "Far right", {100, 100, 400, 300});
    aForm farRightState(farRight);
    // Fixed size and no maximise button: design size, left of the screen moved back until its
    // right is 20, shown normal.
    aFormDesign design(aFormRect{10, 10, 310, 210});
    design.border = kBorderSingle;
    design.maximizeButton = false;
    aWinForm fixed("FixedForm", "Fixed", design);
    aForm fixedState(fixed);
    LoadSettings();
    Check("far-right form has a window", farRight.CreateFormWindow(kFormTopLevel) ? "yes" : "no",
          "yes");
    Check("fixed form has a window", fixed.CreateFormWindow(kFormTopLevel) ? "yes" : "no", "yes");
    farRight.Show();
    fixed.Show();
    Pump();
    Check("far-right form on the screen", WindowRect(farRight), "1004 100 1304 300");
    Check("fixed form on the screen", WindowRect(fixed), "-280 50 20 250");
    Check("fixed form not maximised", IsZoomed(static_cast<HWND>(fixed.Window())) ? "yes" : "no",
          "no");
    Check("far-right form visible",
          IsWindowVisible(static_cast<HWND>(farRight.Window())) ? "yes" : "no", "yes");

    // Moved on the screen: the form follows its window, and the final save stores where it is.
    MoveWindow(static_cast<HWND>(farRight.Window()), 200, 150, 350, 250, TRUE);
    Pump();
    Check("far-right form model after the move",
          Text(farRight.rect.left, farRight.rect.top, farRight.rect.right, farRight.rect.bottom),
          "200 150 550 400");
  }
  // The last form is gone: the settings were saved.
  Check("far-right form saved", ReadPosition("FarRightForm"), "200 150 550 400 0 1");
  Check("fixed form saved", ReadPosition("FixedForm"), "-280 50 20 250 0 1");
  RegDeleteTreeA(HKEY_CURRENT_USER, std::string(app.programKey.node->key.text.data,
                                                app.programKey.node->key.text.length)
                                        .c_str());
  std::printf("failures=%d\n", failures);
  return failures == 0 ? 0 : 1;
}
