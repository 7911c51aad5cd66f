// Controls on Win32: system colours, repaint requests and moving windows.

#include <windows.h>

#include "controls/Control.h"

TColor SystemColor(int32_t index) { return GetSysColor(index); }

void TAControl::Invalidate() {
  if (!visible) return;
  // A windowed control repaints itself; a graphic one asks its parent's window for its area.
  if (!IsGraphic()) {
    if (aWindow w = static_cast<TAWinControl*>(this)->window)
      InvalidateRect(static_cast<HWND>(w), nullptr, FALSE);
    return;
  }
  if (!parent) return;
  aWindow host = parent->window;
  if (!host) return;
  RECT r = {left, top, left + width, top + height};
  InvalidateRect(static_cast<HWND>(host), &r, FALSE);
}

void TAWinControl::PlaceWindow() {
  if (!window) return;
  SetWindowPos(static_cast<HWND>(window), nullptr, left, top, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}
