// Asks a running server to close, as the operator's close would: posts WM_CLOSE to its hidden
// main form, a message-only window found by its caption.
//   Closeserver [SECONDS]   waits up to SECONDS (10) for the window; exit 0 posted, 2 not found
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  int tenths = (argc > 1 ? std::atoi(argv[1]) : 10) * 10;
  for (int i = 0; i <= tenths; i++) {
    HWND form = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, "MrvAirServerMainForm");
    if (form) return PostMessageA(form, WM_CLOSE, 0, 0) ? 0 : 1;
    Sleep(100);
  }
  return 2;
}
