// Shows the operator log window with a few lines on a display and checks it as a person would see
// it, then closes it as an operator would.
//   LogWindowShow WORKDIR
// WORKDIR is a Unix path (reached through drive Z:). The program shows the window, writes
// WORKDIR/geometry.txt once it is painted, and waits for WORKDIR/shot.rgb: the screen as the X
// server shows it, raw 8-bit RGB, its width and height on the first line of WORKDIR/shot.size.
// It checks the Close button's place, frame, bevel and face, and the memo's lines on that picture;
// then Escape, Enter and a click on Close must each hide the window, Shift+Enter must not, and
// Timer1 must write the log file. One line per check ("ok ..." or "FAIL ..."); exit code 0 when
// all passed.
#include <windows.h>

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/Control.h"
#include "foundation/Entries.h"
#include "log/Applog.h"
#include "log/LogForm.h"
#include "shell/App.h"
#include "shell/Application.h"
#include "shell/Messages.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& name, const std::string& detail = "") {
  printf("%s %s%s%s\n", ok ? "ok" : "FAIL", name.c_str(), detail.empty() ? "" : ": ",
         detail.c_str());
  fflush(stdout);
  if (!ok) ++failures;
}

std::string WindowsPath(const std::string& unixPath) {
  std::string p = "Z:" + unixPath;
  for (char& c : p) c = c == '/' ? '\\' : c;
  return p;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The message loop as the server runs it, for a while or until done() holds.
template <class Done>
bool Pump(DWORD milliseconds, Done done) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (Application().HandleMessage(msg.message, msg.wParam, msg.lParam)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (done()) return true;
    if (GetTickCount() - start >= milliseconds) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void Pump(DWORD milliseconds) {
  Pump(milliseconds, [] { return false; });
}

std::string Hex(uint32_t c) {
  char text[16];
  snprintf(text, sizeof text, "%06X", c);
  return text;
}

// The screen picture, 0x00BBGGRR per pixel as GDI colours go.
struct Shot {
  int width = 0, height = 0;
  std::string rgb;
  TColor At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    const unsigned char* p =
        reinterpret_cast<const unsigned char*>(rgb.data()) + (y * width + x) * 3;
    return p[0] | p[1] << 8 | p[2] << 16;
  }
};

void CheckPixel(const Shot& shot, int x, int y, TColor expected, const std::string& name) {
  TColor got = shot.At(x, y);
  Check(got == expected, name,
        "at " + std::to_string(x) + "," + std::to_string(y) + " " + Hex(got) + ", expected " +
            Hex(expected));
}

void SendKey(WORD key, bool shift) {
  std::vector<INPUT> inputs;
  auto add = [&](WORD vk, DWORD flags) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = flags;
    inputs.push_back(in);
  };
  if (shift) add(VK_SHIFT, 0);
  add(key, 0);
  add(key, KEYEVENTF_KEYUP);
  if (shift) add(VK_SHIFT, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void Click(int x, int y) {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in[3] = {};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    i.mi.dx = (x * 65536 + w / 2) / w;
    i.mi.dy = (y * 65536 + h / 2) / h;
  }
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in[0], sizeof(INPUT));
  Pump(200);
  SendInput(2, &in[1], sizeof(INPUT));
}

std::string EditLines(const std::string& memo) {
  std::string out;
  for (char c : memo) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: LogWindowShow WORKDIR\n");
    return 1;
  }
  std::string work = WindowsPath(argv[1]);
  RegisterUnitMessages();
  App();
  TLogForm* form = new TLogForm;
  Check(form->Window() != nullptr, "the log window has a window on the display");
  if (!form->Window()) return 1;
  form->Show();
  // The first showing loads the settings: set the test's own after it.
  std::string logFile = work + "\\server.log";
  SetEntryText(form->categories.node, "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1");
  SetEntryText(form->folder.node, aStrd(logFile.c_str()));
  LogWrite(0, "Operator log under Xvfb");
  LogWrite(1, "\nMixer: ", "mode 2", ", keyer on");
  LogWrite(1, "\nMixer: playing, audio muted 1 2");
  LogWrite(1, "\n", "caf\xE9 \xFF", "\n");
  LogWrite(1, "open line");
  LogWrite(16, "\nnever shown");
  std::string expectedMemo =
      "Operator log under Xvfb\nMixer: mode 2, keyer on\nMixer: playing, audio muted 1 "
      "2\ncaf\xE9 \xFF\nopen line";
  // Everything written is pending: the memo shows the same bytes.
  const std::string& written = expectedMemo;
  Pump(1500);

  HWND window = static_cast<HWND>(form->Window());
  HWND panel = static_cast<HWND>(form->APanel1.window);
  HWND edit = static_cast<HWND>(form->LogMemo.window);
  Check(panel && edit, "the panel and the memo have windows");
  if (!panel || !edit) return 1;
  Check((GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "the window stays on top");
  Check((GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) != 0, "the memo is read-only");

  RECT client;
  GetClientRect(window, &client);
  RECT panelRect;
  GetWindowRect(panel, &panelRect);
  POINT clientOrigin = {0, 0};
  ClientToScreen(window, &clientOrigin);
  int panelWidth = panelRect.right - panelRect.left, panelHeight = panelRect.bottom - panelRect.top;
  Check(panelWidth == client.right && panelHeight == 27 &&
            panelRect.top - clientOrigin.y == client.bottom - 27,
        "the panel spans the bottom 27 pixels",
        std::to_string(panelWidth) + " x " + std::to_string(panelHeight));
  const TAStateButton& b = form->AStateButton1;
  Check(b.left == panelWidth - 2 - 84 && b.top == 2 && b.width == 84 && b.height == 23,
        "the Close button lies against the panel's right border",
        "left " + std::to_string(b.left) + " top " + std::to_string(b.top));
  if (client.right == 267) Check(b.left == 181, "at the design width the button's left is 181");
  int bx = panelRect.left + b.left, by = panelRect.top + b.top;  // on the screen

  char text[4096] = "";
  GetWindowTextA(edit, text, sizeof text);
  Check(text == EditLines(expectedMemo), "the memo shows the lines", text);
  Check(form->memo.Text().Equals(aStrd(expectedMemo.c_str())),
        "the memo's lines are the written ones");

  {
    std::ofstream g(argv[1] + std::string("/geometry.txt"));
    g << "window " << clientOrigin.x << " " << clientOrigin.y << " " << client.right << " "
      << client.bottom << "\nbutton " << bx << " " << by << " 84 23\n";
  }
  std::string shotFile = work + "\\shot.rgb", sizeFile = work + "\\shot.size";
  bool gotShot = Pump(120000, [&] { return Exists(sizeFile); });
  Check(gotShot, "the screen was captured");
  if (!gotShot) return 1;
  Shot shot;
  std::istringstream(ReadAll(sizeFile)) >> shot.width >> shot.height;
  shot.rgb = ReadAll(shotFile);
  Check(static_cast<int>(shot.rgb.size()) == shot.width * shot.height * 3, "the picture is whole");
  if (static_cast<int>(shot.rgb.size()) != shot.width * shot.height * 3) return 1;

  // The button: a black frame (the default button's border), inside it the raised bevel (light
  // at left and top, the face mixed with black at right and bottom), then the face.
  TColor face = ResolveColor(clBtnFace), shadow = MixColors(face, clBlack);
  int midY = by + 11;
  CheckPixel(shot, bx, midY, clBlack, "button frame, left");
  CheckPixel(shot, bx + 83, midY, clBlack, "button frame, right");
  CheckPixel(shot, bx + 5, by, clBlack, "button frame, top");
  CheckPixel(shot, bx + 5, by + 22, clBlack, "button frame, bottom");
  CheckPixel(shot, bx + 1, midY, clWhite, "button bevel, left light");
  CheckPixel(shot, bx + 5, by + 1, clWhite, "button bevel, top light");
  CheckPixel(shot, bx + 82, midY, shadow, "button bevel, right shadow");
  CheckPixel(shot, bx + 5, by + 21, shadow, "button bevel, bottom shadow");
  CheckPixel(shot, bx + 3, by + 3, face, "button face");
  CheckPixel(shot, bx - 1, midY, face, "panel left of the button");
  CheckPixel(shot, bx + 84, midY, face, "panel right of the button");
  int dark = 0;
  for (int y = by + 3; y < by + 20; ++y)
    for (int x = bx + 20; x < bx + 64; ++x) dark += shot.At(x, y) == ResolveColor(clWindowText);
  Check(dark > 20, "the caption is drawn in the button's middle", std::to_string(dark) + " pixels");

  // The memo: every line band holds text pixels, below the last line only the window colour.
  POINT memoOrigin = {0, 0};
  ClientToScreen(edit, &memoOrigin);
  RECT memoClient;
  GetClientRect(edit, &memoClient);
  TColor paper = GetSysColor(COLOR_WINDOW), ink = GetSysColor(COLOR_WINDOWTEXT);
  int lines = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
  Check(lines == 5, "the memo has five lines", std::to_string(lines));
  int lineTop[5] = {};
  for (int i = 0; i < lines && i < 5; ++i) {
    LRESULT at = SendMessageA(edit, EM_POSFROMCHAR, SendMessageA(edit, EM_LINEINDEX, i, 0), 0);
    lineTop[i] = memoOrigin.y + static_cast<short>(HIWORD(at));
    int inked = 0;
    for (int y = lineTop[i]; y < lineTop[i] + 13; ++y)
      for (int x = memoOrigin.x + 1; x < memoOrigin.x + 150; ++x) inked += shot.At(x, y) == ink;
    Check(inked > 10, "memo line " + std::to_string(i) + " shows text",
          std::to_string(inked) + " pixels");
  }
  int lineHeight = lineTop[1] - lineTop[0];
  int blank = 0, other = 0;
  for (int y = lineTop[4] + lineHeight; y < memoOrigin.y + memoClient.bottom; ++y)
    for (int x = memoOrigin.x; x < memoOrigin.x + memoClient.right; ++x)
      (shot.At(x, y) == paper ? blank : other)++;
  Check(other == 0 && blank > 0, "below the last line the memo is empty",
        std::to_string(other) + " other pixels");
  // The memo's sunken edge: shadow on its outer left ring, light on its outer bottom ring.
  CheckPixel(shot, memoOrigin.x - 2, memoOrigin.y + 40, GetSysColor(COLOR_BTNSHADOW),
             "the memo's sunken edge, left");

  // Closing as an operator would.
  auto hidden = [&] { return !IsWindowVisible(window); };
  SetForegroundWindow(window);
  Pump(300);
  SendKey(VK_RETURN, true);
  Check(!Pump(1500, hidden), "Shift+Enter leaves the window shown");
  SendKey(VK_ESCAPE, false);
  Check(Pump(5000, hidden) && !form->Visible(), "Escape hides the window");
  form->Show();
  SetForegroundWindow(window);
  Pump(500);
  SendKey(VK_RETURN, false);
  Check(Pump(5000, hidden) && !form->Visible(), "Enter hides the window");
  form->Show();
  SetForegroundWindow(window);
  Pump(500);
  Click(bx + 42, by + 11);
  Check(Pump(5000, hidden) && !form->Visible(), "a click on Close hides the window");

  // Timer1 writes the pending text to the file "Folder" names, within its five seconds.
  bool saved = Pump(12000, [&] { return form->pending.Length() == 0; });
  Check(saved, "Timer1 saved the pending text");
  Check(ReadAll(logFile) == EditLines(written), "the log file holds the lines", ReadAll(logFile));

  // Past its bound the memo drops its oldest lines, and the window drops the same.
  auto editText = [&] {
    std::string t(GetWindowTextLengthA(edit) + 1, '\0');
    t.resize(GetWindowTextA(edit, &t[0], static_cast<int>(t.size())));
    return t;
  };
  for (int i = 0; i < 2500; ++i) LogWrite(1, "\nline ", std::to_string(i).c_str());
  Check(editText() == EditLines(std::string(form->memo.Text().data, form->memo.Text().length)),
        "after 2500 lines the window shows the memo's newest lines");
  std::string bulk;
  for (int i = 0; i < 2100; ++i) bulk += "\nbulk " + std::to_string(i);
  LogWrite(1, bulk.c_str());
  Check(editText() == EditLines(std::string(form->memo.Text().data, form->memo.Text().length)),
        "after one write of more lines than the memo keeps, the window shows the memo again");
  delete form;
  printf("failures=%d\n", failures);
  return failures == 0 ? 0 : 1;
}
