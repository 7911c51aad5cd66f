// The hidden top-level window that hears the end of the Windows session.
#include "server/SessionEnd.h"

#include <windows.h>

namespace {

const char kClassName[] = "MrvAirServerSession";
HWND window = nullptr;
void (*endHandler)() = nullptr;

LRESULT CALLBACK SessionProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      // Nothing to ask anybody: the server always agrees, and ends when told.
      return TRUE;
    case WM_ENDSESSION:
      if (wParam && endHandler) {
        void (*handler)() = endHandler;
        endHandler = nullptr;
        handler();
        PostQuitMessage(0);
      }
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

bool WatchSessionEnd(void (*onEnd)()) {
  if (window) return true;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = SessionProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassA(&wc);
  window = CreateWindowExA(0, kClassName, kClassName, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           wc.hInstance, nullptr);
  endHandler = window ? onEnd : nullptr;
  return window != nullptr;
}

void StopWatchingSessionEnd() {
  endHandler = nullptr;
  if (window) DestroyWindow(window);
  window = nullptr;
}
