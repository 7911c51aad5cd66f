// The system's message box, and the one that closes itself when nobody answers it in time.
#include <windows.h>

#include <cstring>

#include "shell/MessageBox.h"

namespace {

// A box waiting with a time limit. Boxes nest (one shown while another waits runs the message
// loop), so they form a stack, the innermost first; main thread only, as every box is.
struct aTimedBox {
  HWND box;
  int answer;
  bool timedOut;
  UINT_PTR timer;
  aTimedBox* outer;
};
aTimedBox* innermost = nullptr;

// The box's window as it is activated: the innermost timed box that has none yet takes it.
LRESULT CALLBACK WatchActivation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && innermost && !innermost->box) {
    char name[16] = "";
    GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
    if (strcmp(name, "#32770") == 0) innermost->box = reinterpret_cast<HWND>(wParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK TimeUp(HWND, UINT, UINT_PTR id, DWORD) {
  for (aTimedBox* b = innermost; b; b = b->outer) {
    if (b->timer != id) continue;
    KillTimer(nullptr, id);
    b->timer = 0;
    // A box whose window was never seen cannot be closed: it waits for a person.
    if (b->box && IsWindow(b->box)) {
      b->timedOut = true;
      EndDialog(b->box, b->answer);
    }
    return;
  }
}

}  // namespace

// Modal to the window the user works in, as the application's own message box is.
int SystemMessageBox(const char* text, const char* title, uint32_t style) {
  return MessageBoxA(GetActiveWindow(), text, title, style);
}

int TimedSystemMessageBox(const char* text, const char* title, uint32_t style, uint32_t timeoutMs,
                          int timeoutAnswer, bool* timedOut) {
  *timedOut = false;
  if (timeoutMs == 0) return SystemMessageBox(text, title, style);
  aTimedBox entry = {nullptr, timeoutAnswer, false, 0, innermost};
  innermost = &entry;
  HHOOK hook = SetWindowsHookExA(WH_CBT, WatchActivation, nullptr, GetCurrentThreadId());
  entry.timer = SetTimer(nullptr, 0, timeoutMs, TimeUp);
  int answer = SystemMessageBox(text, title, style);
  // A person who answered first keeps the answer: the timer goes before it can fire.
  if (entry.timer) KillTimer(nullptr, entry.timer);
  if (hook) UnhookWindowsHookEx(hook);
  innermost = entry.outer;
  *timedOut = entry.timedOut;
  return answer;
}
