// The panel's Win32 window: it paints itself and its graphic children and hands them the mouse.

#include <windows.h>
#include <windowsx.h>

#include "controls/Panel.h"

namespace {

const char kPanelClass[] = "TAPanel";

// Shift and Ctrl come from the message's flags; Alt is not among them, so it is read from the key
// state, where a negative value means held.
int32_t ShiftState(WPARAM wParam) {
  int32_t shift = 0;
  if (wParam & MK_SHIFT) shift |= kShift;
  if (wParam & MK_CONTROL) shift |= kCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= kAlt;
  return shift;
}

// CreateWindowIn stores the panel in the user data and DestroyWindow clears it, so messages
// outside that span get default handling.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TAPanel* panel = reinterpret_cast<TAPanel*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!panel) return DefWindowProcA(hwnd, message, wParam, lParam);
  int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (message) {
    // The background is reported as erased because each paint fills the whole client area with the
    // face.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      // Painted off screen first, so the face and the text never flicker.
      HDC buffer = CreateCompatibleDC(dc);
      HBITMAP bitmap = CreateCompatibleBitmap(dc, panel->width, panel->height);
      // If the memory context or the full-size bitmap can't be made, the panel paints straight
      // onto the screen context instead.
      if (buffer && bitmap) {
        HGDIOBJ old = SelectObject(buffer, bitmap);
        panel->PaintAll(buffer);
        BitBlt(dc, 0, 0, panel->width, panel->height, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, old);
      } else {
        panel->PaintAll(dc);
      }
      if (bitmap) DeleteObject(bitmap);
      if (buffer) DeleteDC(buffer);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // Capture keeps moves and the release coming here while the button is held outside the
      // panel, so a pressed child sees the drag and the release.
      SetCapture(hwnd);
      panel->RouteMouseDown(x, y, ShiftState(wParam));
      return 0;
    case WM_MOUSEMOVE: {
      // Leave tracking is asked for again on every move, since the system ends it after each
      // WM_MOUSELEAVE.
      TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd, 0};
      TrackMouseEvent(&track);
      panel->RouteMouseMove(x, y, ShiftState(wParam));
      return 0;
    }
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) ReleaseCapture();
      panel->RouteMouseUp(x, y, ShiftState(wParam));
      return 0;
    case WM_MOUSELEAVE:
      panel->RouteMouseLeave();
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool RegisterPanelClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PanelProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kPanelClass;
  // A class already registered also counts as success; only success is remembered, so a failed
  // registration is tried again on the next call.
  registered = RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

}  // namespace

// A panel that has a window returns true at once. Messages sent during creation find no panel in
// the user data yet and go to the default procedure.
bool TAPanel::CreateWindowIn(aWindow parentWindow) {
  if (window) return true;
  if (!parentWindow || !RegisterPanelClass()) return false;
  HWND hwnd = CreateWindowExA(0, kPanelClass, "", WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, left,
                              top, width, height, static_cast<HWND>(parentWindow), nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  if (!hwnd) return false;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window = hwnd;
  return true;
}

void TAPanel::DestroyWindow() {
  if (!window) return;
  HWND hwnd = static_cast<HWND>(window);
  // The pointer and window are cleared before the system window goes, so messages sent while it is
  // torn down no longer reach the panel.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  window = nullptr;
  ::DestroyWindow(hwnd);
}

// Visible graphic children paint in list order, each clipped to its bounds with the origin moved
// to its top-left so Paint draws from {0,0}; RestoreDC undoes both before the next child.
void TAPanel::PaintAll(aDrawContext dc) {
  PaintFrame(dc);
  HDC hdc = static_cast<HDC>(dc);
  for (int32_t i = 0; i < children.Count(); ++i) {
    TAControl* c = children[i];
    if (!c->IsGraphic() || !c->visible) continue;
    int saved = SaveDC(hdc);
    IntersectClipRect(hdc, c->left, c->top, c->left + c->width, c->top + c->height);
    POINT origin;
    SetViewportOrgEx(hdc, c->left, c->top, &origin);
    c->Paint(dc);
    RestoreDC(hdc, saved);
  }
}
