// Form windows on Windows: the window class and procedure, placement, text, font and scaling.
#include <windows.h>

#include "shell/Application.h"
#include "shell/WinForm.h"

namespace {

// One class for both kinds of window, registered once per process.
const char kClassName[] = "MrvForm";

// The form pointer is stored at WM_NCCREATE and cleared by FormWindowDestroy, so a window of a
// destroyed form yields null and its messages go straight to DefWindowProcA.
aWinForm* FormOf(HWND window) {
  return reinterpret_cast<aWinForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    CREATESTRUCTA* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    // lpCreateParams is the &form given to CreateWindowExA; messages sent before WM_NCCREATE find
    // no form.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  aWinForm* form = FormOf(window);
  if (form) {
    intptr_t result = 0;
    // The derived form gets the first pick, and a message it handles skips the form's own handling
    // and DefWindowProcA.
    if (form->onWindowMessage &&
        form->onWindowMessage(form->onWindowMessageData, message, wParam, lParam, &result))
      return result;
    switch (message) {
      case WM_MOVE:
      case WM_SIZE:
        // CreateWindowExA sends move and size before FormWindowCreate stores the handle; this
        // check keeps those from overwriting the model's rectangle.
        if (form->Window() == window) form->WindowChanged();
        break;
      case WM_ACTIVATE: {
        aApplication& application = Application();
        if (LOWORD(wParam) != WA_INACTIVE)
          application.activeForm = form;
        else if (application.activeForm == form)
          application.activeForm = nullptr;
        break;
      }
      case WM_CLOSE:
        // Forms of this program are hidden, not destroyed, when closed: their owners end them.
        form->Hide();
        // Returning 0 keeps DefWindowProcA from destroying the window.
        return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterFormClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXA c = {};
  c.cbSize = sizeof c;
  c.lpfnWndProc = FormProc;
  c.hInstance = GetModuleHandleA(nullptr);
  c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  c.lpszClassName = kClassName;
  // A class registered already counts as success.
  registered = RegisterClassExA(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

DWORD Style(const aWinForm& form) {
  // A dialog border ignores these buttons; kBorderNone and unknown codes give a bare popup.
  DWORD buttons =
      (form.minimizeButton ? WS_MINIMIZEBOX : 0) | (form.maximizeButton ? WS_MAXIMIZEBOX : 0);
  switch (form.border) {
    case kBorderSizeable:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | buttons;
    case kBorderSingle:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | buttons;
    case kBorderDialog:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  }
  return WS_POPUP;
}

// Placement shows a minimized or normal form without activating it; a maximized one is activated.
UINT ShowCommand(int32_t state, bool visible) {
  if (!visible) return SW_HIDE;
  if (state == kWindowStateMinimized) return SW_SHOWMINNOACTIVE;
  if (state == kWindowStateMaximized) return SW_SHOWMAXIMIZED;
  return SW_SHOWNA;
}

BOOL CALLBACK SetChildFont(HWND child, LPARAM font) {
  SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  // TRUE keeps the enumeration going over every child.
  return TRUE;
}

}  // namespace

void* FormWindowCreate(aWinForm& form, int32_t kind) {
  if (!RegisterFormClass()) return nullptr;
  // The Win32 call takes a terminated string, so the caption is copied into an aString first.
  aString caption(40, 40);
  caption.Assign(form.Caption());
  HWND window;
  if (kind == kFormMessageOnly) {
    // HWND_MESSAGE makes a message-only window: it is never shown and needs no display.
    window = CreateWindowExA(0, kClassName, caption.CStr(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleA(nullptr), &form);
  } else {
    // Without a display this gives null: the form stays a model.
    window = CreateWindowExA(form.border == kBorderDialog ? WS_EX_DLGMODALFRAME : 0, kClassName,
                             caption.CStr(), Style(form), form.rect.left, form.rect.top,
                             form.rect.Width(), form.rect.Height(), nullptr, nullptr,
                             GetModuleHandleA(nullptr), &form);
  }
  return window;
}

void FormWindowDestroy(void* window, void* font) {
  if (window) {
    // The form is being destroyed: its window no longer leads to it.
    SetWindowLongPtrA(static_cast<HWND>(window), GWLP_USERDATA, 0);
    DestroyWindow(static_cast<HWND>(window));
  }
  // The font is freed after the window that used it is gone.
  if (font) DeleteObject(static_cast<HFONT>(font));
}

void FormWindowShow(void* window, bool show) {
  aWinForm* form = FormOf(static_cast<HWND>(window));
  int32_t state = form ? form->windowState : kWindowStateNormal;
  if (!show) {
    ShowWindow(static_cast<HWND>(window), SW_HIDE);
    return;
  }
  // Unlike placement, these commands activate the window.
  ShowWindow(static_cast<HWND>(window), state == kWindowStateMinimized   ? SW_SHOWMINIMIZED
                                        : state == kWindowStateMaximized ? SW_SHOWMAXIMIZED
                                                                         : SW_SHOWNORMAL);
}

void FormWindowSetText(void* window, aStrd text) {
  aString t(40, 40);
  t.Assign(text);
  SetWindowTextA(static_cast<HWND>(window), t.CStr());
}

void FormWindowSetPlacement(void* window, const aFormRect& rect, int32_t state, bool visible) {
  WINDOWPLACEMENT p = {};
  p.length = sizeof p;
  p.showCmd = ShowCommand(state, visible);
  p.ptMinPosition.x = p.ptMinPosition.y = -1;
  p.ptMaxPosition.x = p.ptMaxPosition.y = -1;
  p.rcNormalPosition = {rect.left, rect.top, rect.right, rect.bottom};
  SetWindowPlacement(static_cast<HWND>(window), &p);
}

bool FormWindowGetPlacement(void* window, aFormRect* rect, int32_t* state) {
  HWND w = static_cast<HWND>(window);
  WINDOWPLACEMENT p = {};
  p.length = sizeof p;
  // On failure the outputs stay as the caller set them.
  if (!GetWindowPlacement(w, &p)) return false;
  *rect = {p.rcNormalPosition.left, p.rcNormalPosition.top, p.rcNormalPosition.right,
           p.rcNormalPosition.bottom};
  // A hidden window's state is the one it will be shown in: the model's.
  if (IsWindowVisible(w))
    *state = IsIconic(w)   ? kWindowStateMinimized
             : IsZoomed(w) ? kWindowStateMaximized
                           : kWindowStateNormal;
  return true;
}

bool FormWindowClientSize(void* window, int32_t* width, int32_t* height) {
  HWND w = static_cast<HWND>(window);
  RECT r;
  // A minimized window has almost no client area; false makes the caller use the model's size, so
  // docks are not squeezed to nothing.
  if (!w || IsIconic(w) || !GetClientRect(w, &r)) return false;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return true;
}

void* FormWindowSetFont(void* window, const aFormFont& font, void* oldFont) {
  HDC dc = GetDC(nullptr);
  // The screen's vertical dots per inch, 96 when no screen context is had.
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  aString face(40, 40);
  face.Assign(font.face.View());
  // A negative height asks for the character height: size 10 at 96 dpi gives -MulDiv(10, 96, 72) =
  // -13.
  HFONT f =
      CreateFontA(-MulDiv(font.size, dpi, 72), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL,
                  font.italic, FALSE, FALSE, static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.CStr());
  if (!f) return oldFont;
  if (HWND w = static_cast<HWND>(window)) {
    SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
    EnumChildWindows(w, SetChildFont, reinterpret_cast<LPARAM>(f));
  }
  // The old font is freed only once the window and its children use the new one.
  if (oldFont) DeleteObject(static_cast<HFONT>(oldFont));
  return f;
}

void ScreenSize(int32_t* width, int32_t* height) {
  *width = GetSystemMetrics(SM_CXSCREEN);
  *height = GetSystemMetrics(SM_CYSCREEN);
}

int32_t KeyShiftState() {
  // GetKeyState is negative while the key is down; VK_MENU is Alt.
  return (GetKeyState(VK_SHIFT) < 0 ? kShiftShift : 0) |
         (GetKeyState(VK_CONTROL) < 0 ? kShiftCtrl : 0) |
         (GetKeyState(VK_MENU) < 0 ? kShiftAlt : 0);
}
