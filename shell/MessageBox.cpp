// The standard message box: styles, answers, and the unattended answer of a box nobody answers.
#include "shell/MessageBox.h"

#include <cmath>
#include <cstdlib>

// Starts as a person's answer, so a read before any standard box has run sees kAnsweredByPerson.
aAnswerer MessageAnswerer = kAnsweredByPerson;
void (*MessageShownHook)(aStrd text, aStrd title, aStrd buttons, int answer,
                         aAnswerer by) = nullptr;

namespace {

// The system's answers.
enum { kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7 };

// The longest a system timer waits, in seconds.
const double kLongestWait = 2147483.0;

// Seconds a box waits before answering itself; SetUnattendedSeconds keeps it between 0 (no timer)
// and kLongestWait.
double unattendedSeconds = 0.0;

}  // namespace

uint32_t MessageBoxIconStyle(aStrd icon) {
  if (icon.Equals("!")) return 0x30;
  if (icon.Equals("?")) return 0x20;
  if (icon.Equals("i")) return 0x40;
  if (icon.Equals("x")) return 0x10;
  return 0;
}

uint32_t MessageBoxButtonStyle(aStrd buttons) {
  if (buttons.Equals("Ok|Cancel")) return 0x1;
  if (buttons.Equals("Retry|Cancel")) return 0x5;
  if (buttons.Equals("Yes|No")) return 0x4;
  if (buttons.Equals("Yes|No|Cancel")) return 0x3;
  return 0;
}

int MessageBoxAnswer(aStrd buttons, int systemAnswer) {
  switch (systemAnswer) {
    case kIdOk:
    case kIdYes:
    case kIdRetry:
      return 1;
    case kIdNo:
      return buttons.Equals("Yes|No") ? 0 : 2;
    default:
      return 0;
  }
}

// The texts are copied so they can be handed on NUL-terminated. For example, icon "?" with
// "Yes|No" gives style 0x24, and a system No (7) then maps to 0.
int StandardMessageBox(aStrd text, aStrd title, aStrd icon, aStrd buttons) {
  aString t(80, 80), c(80, 80);
  t.Assign(text);
  c.Assign(title);
  uint32_t style = MessageBoxIconStyle(icon) | MessageBoxButtonStyle(buttons);
  aAnswerer by = kAnsweredByPerson;
  int answer = UnattendedSystemMessageBox(t.CStr(), c.CStr(), style, &by);
  // Set after the box: a message shown while it waited has set its own.
  MessageAnswerer = by;
  return MessageBoxAnswer(buttons, answer);
}

int UnattendedSystemMessageBox(const char* text, const char* title, uint32_t style, aAnswerer* by) {
  // Rounded to whole milliseconds: 1.5 seconds gives 1500, while 0.0004 rounds to 0 and shows a
  // box that waits for a person.
  uint32_t ms = uint32_t(unattendedSeconds * 1000.0 + 0.5);
  bool timedOut = false;
  int answer =
      ms > 0 ? TimedSystemMessageBox(text, title, style, ms, DefaultSystemAnswer(style), &timedOut)
             : SystemMessageBox(text, title, style);
  *by = timedOut ? kAnsweredUnattended : answer == -1 ? kAnsweredByNobody : kAnsweredByPerson;
  return answer;
}

const char* MessageAnswerName(aStrd buttons, int answer) {
  bool yesNo = buttons.Equals("Yes|No") || buttons.Equals("Yes|No|Cancel");
  bool retry = buttons.Equals("Retry|Cancel");
  bool cancels = buttons.Equals("Ok|Cancel") || retry || buttons.Equals("Yes|No|Cancel");
  // 2 only comes from a No outside "Yes|No". 0 is No for "Yes|No", since MessageBoxAnswer maps
  // that No to 0; otherwise it is a cancel, or the closing of an OK box.
  if (answer == 1) return yesNo ? "Yes" : retry ? "Retry" : "OK";
  if (answer == 2) return "No";
  if (buttons.Equals("Yes|No")) return "No";
  return cancels ? "Cancel" : "closed";
}

// Negative seconds become 0, and 3000000 is cut to kLongestWait.
void SetUnattendedSeconds(double seconds) {
  unattendedSeconds = seconds > 0.0 ? (seconds < kLongestWait ? seconds : kLongestWait) : 0.0;
}

double UnattendedSeconds() { return unattendedSeconds; }

double UnattendedSecondsFromText(aStrd text) {
  // The copy ends in NUL, which strtod needs.
  aString copy(0, 40);
  copy.Assign(text);
  const char* start = copy.CStr();
  char* end = nullptr;
  double seconds = strtod(start, &end);
  if (end == start) return 0.0;
  while (*end == ' ' || *end == '\t') end++;
  // Text after the number, and "nan" or "inf", are no number of seconds.
  if (*end != '\0' || !std::isfinite(seconds) || seconds <= 0.0) return 0.0;
  return seconds < kLongestWait ? seconds : kLongestWait;
}

int DefaultSystemAnswer(uint32_t style) {
  // Rows are the style's low four bits (button type) and columns its default-button bits 8 to 11;
  // unused slots hold 0. With 0x4 | 0x100 the answer is kIdNo. With 0x4 | 0x200 the index hits a 0
  // slot, so it falls back to kIdYes.
  static const int kButtons[6][3] = {{kIdOk},
                                     {kIdOk, kIdCancel},
                                     {kIdAbort, kIdRetry, kIdIgnore},
                                     {kIdYes, kIdNo, kIdCancel},
                                     {kIdYes, kIdNo},
                                     {kIdRetry, kIdCancel}};
  uint32_t type = style & 0xF;
  if (type > 5) type = 0;
  uint32_t index = (style >> 8) & 0xF;
  if (index > 2 || kButtons[type][index] == 0) index = 0;
  return kButtons[type][index];
}
