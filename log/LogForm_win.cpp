// The log window on Win32: the memo edit and the panel inside the form's window, the timer and
// the log file.

#include <windows.h>

#include <cstring>

#include "controls/Draw.h"
#include "log/LogForm.h"

namespace {

// The memo's text as the edit control wants it: "\r\n" between lines.
void EditText(aStrd text, aString* out) {
  out->Clear();
  ReserveFor(out, text.length + text.length / 16 + 1);
  for (int32_t i = 0; i < text.length; ++i) {
    if (text.data[i] == '\n') out->Append('\r');
    out->Append(text.data[i]);
  }
}

void ReplaceSelection(HWND edit, aStrd text) {
  aString converted(0, 80);
  EditText(text, &converted);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(converted.CStr()));
}

bool LogFormMessage(void* data, uint32_t message, uintptr_t wParam, intptr_t lParam,
                    intptr_t* result) {
  TLogForm* form = static_cast<TLogForm*>(data);
  switch (message) {
    case WM_CTLCOLORSTATIC:
      // A read-only edit asks as a static would; the memo keeps the window's colours.
      if (reinterpret_cast<HWND>(lParam) != static_cast<HWND>(form->LogMemo.window)) return false;
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
      *result = reinterpret_cast<intptr_t>(GetSysColorBrush(COLOR_WINDOW));
      return true;
  }
  return false;
}

void CALLBACK Timer1Proc(HWND, UINT, UINT_PTR, DWORD) {
  if (TLogForm* form = LogWindow()) form->Timer1Timer();
}

}  // namespace

bool LogWindowsCreate(TLogForm& form) {
  HWND window = static_cast<HWND>(form.Window());
  if (!window) return false;
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  form.onWindowMessage = LogFormMessage;
  form.onWindowMessageData = &form;

  TAWinControl& m = form.LogMemo;
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                  ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                              m.left, m.top, m.width, m.height, window, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  if (edit) {
    void* font = m.font ? m.font : ControlFont();
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);  // as much as the memo's bound lets in
    m.window = edit;
    aString text(0, 80);
    EditText(form.memo.Text(), &text);
    SetWindowTextA(edit, text.CStr());
  }
  form.APanel1.CreateWindowIn(window);
  return edit && form.APanel1.window;
}

void LogWindowsDestroy(TLogForm& form) {
  form.APanel1.DestroyWindow();
  if (HWND edit = static_cast<HWND>(form.LogMemo.window)) {
    form.LogMemo.window = nullptr;
    DestroyWindow(edit);
  }
  if (form.onWindowMessage == LogFormMessage) {
    form.onWindowMessage = nullptr;
    form.onWindowMessageData = nullptr;
  }
}

void LogMemoShowFont(TLogForm& form) {
  HWND edit = static_cast<HWND>(form.LogMemo.window);
  if (edit && form.LogMemo.font)
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(form.LogMemo.font), TRUE);
}

void LogMemoShowChange(TLogForm& form, const aLogMemo::aChange& change) {
  HWND edit = static_cast<HWND>(form.LogMemo.window);
  if (!edit) return;
  aStrd text = form.memo.Text();
  if (change.reset) {
    aString converted(0, 80);
    EditText(text, &converted);
    SetWindowTextA(edit, converted.CStr());
    int length = GetWindowTextLengthA(edit);
    SendMessageA(edit, EM_SETSEL, length, length);
    SendMessageA(edit, EM_SCROLLCARET, 0, 0);
    return;
  }
  if (change.removedBytes > 0) {
    // The removed lines end in "\n", which the edit holds as "\r\n".
    SendMessageA(edit, EM_SETSEL, 0, change.removedBytes + change.removedLines);
    SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  }
  if (change.addedFrom < text.length) {
    int length = GetWindowTextLengthA(edit);
    SendMessageA(edit, EM_SETSEL, length, length);
    ReplaceSelection(edit, aStrd(text.data + change.addedFrom, text.length - change.addedFrom));
  }
}

void* LogTimerStart(uint32_t milliseconds) {
  UINT_PTR id = SetTimer(nullptr, 0, milliseconds, Timer1Proc);
  return id ? reinterpret_cast<void*>(id) : nullptr;
}

void LogTimerStop(void* timer) {
  if (timer) KillTimer(nullptr, reinterpret_cast<UINT_PTR>(timer));
}

bool LogFileAppend(aStrd path, aStrd bytes, int32_t* written) {
  *written = 0;
  // A NUL would end the name early and name another file.
  if (path.length <= 0 || std::memchr(path.data, '\0', path.length)) return false;
  aString name(0, 80);
  name.Assign(path);
  // A read-only file refuses writing on Windows; Wine run by the superuser would write it.
  DWORD attributes = GetFileAttributesA(name.CStr());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return false;
  HANDLE file = CreateFileA(name.CStr(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Devices ("CON", "NUL", ports) open as files but are none: nothing is written to them.
  bool ok = GetFileType(file) == FILE_TYPE_DISK;
  // Text mode as the C library's "at" writes it, "\n" as "\r\n", in pieces written by the
  // system's own call, so that what a failing write took is known to the byte.
  char piece[8192];
  while (ok && *written < bytes.length) {
    int32_t from = *written, to = from;
    DWORD n = 0;
    while (to < bytes.length && n + 2 <= sizeof piece) {
      if (bytes.data[to] == '\n') piece[n++] = '\r';
      piece[n++] = bytes.data[to++];
    }
    DWORD done = 0;
    ok = WriteFile(file, piece, n, &done, nullptr) && done == n;
    if (ok) {
      *written = to;
      continue;
    }
    // Only the bytes whose whole text reached the file count as written. A line end cut after
    // its "\r" is finished now if it can be, so that a retry does not write the "\r" again.
    for (DWORD out = 0; from < to; from++) {
      DWORD size = bytes.data[from] == '\n' ? 2 : 1;
      if (out + size > done) {
        DWORD one = 0;
        if (size == 2 && out + 1 == done && WriteFile(file, "\n", 1, &one, nullptr) && one == 1)
          *written = from + 1;
        break;
      }
      out += size;
      *written = from + 1;
    }
  }
  ok = CloseHandle(file) && ok;
  return ok;
}
