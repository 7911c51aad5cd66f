// The unattended settings and the operator log lines of message boxes.
#include "server/Unattended.h"

#include <cstdio>

#include "log/Applog.h"
#include "log/LogForm.h"
#include "shell/App.h"
#include "shell/MessageBox.h"

namespace {

// Both entries stay empty until LoadUnattendedSettings fills them. An empty asRun.node is how the
// once-only guard and AsRunSetting tell that the settings were not made yet.
aClEntry asRun;
aClEntry unattended;
// Lines of messages answered before the log window existed.
aString early(0, 256);

// Adapts the hook's signature: the aAnswerer value passes straight into LogMessageShown's int32_t
// parameter, which is compared with kAnsweredByNobody and kAnsweredUnattended.
void MessageHook(aStrd text, aStrd title, aStrd buttons, int answer, aAnswerer by) {
  LogMessageShown(text, title, buttons, answer, by);
}

}  // namespace

void LoadUnattendedSettings() {
  // A second call returns at once, so the settings are added and loaded only once.
  if (asRun.node) return;
  aClApp& app = App();
  asRun = aClApp::AddSetting(app.programKey, "AsRun", new aClString(""));
  unattended = aClApp::AddSetting(app.programKey, "Unattended", new aClString("0"));
  KeyLoad(asRun);
  KeyLoad(unattended);
  SetUnattendedSeconds(UnattendedSecondsFromText(unattended.Text()));
  // The hook is filled only after the unattended seconds are set.
  MessageShownHook = MessageHook;
}

// Before LoadUnattendedSettings an empty view comes back, not the entry's text.
aStrd AsRunSetting() { return asRun.node ? asRun.Text() : aStrd(); }

void LogMessageShown(aStrd text, aStrd title, aStrd buttons, int answer, int32_t by) {
  aString line(0, 160);
  line.Append("\nMessage \"");
  line.Append(title);
  line.Append("\": ");
  // Carriage returns are dropped and line feeds become " / ", so "a\r\nb" is logged as "a / b" and
  // the message stays on one log line.
  for (int32_t i = 0; i < text.length; i++) {
    char c = text.data[i];
    if (c == '\r') continue;
    if (c == '\n')
      line.Append(" / ");
    else
      line.Append(c);
  }
  line.Append(" -- ");
  if (by == kAnsweredByNobody) {
    line.Append("no box could be shown (no display): answer ");
    line.Append(MessageAnswerName(buttons, answer));
  } else {
    line.Append(MessageAnswerName(buttons, answer));
    if (by == kAnsweredUnattended) {
      line.Append(", answered unattended after ");
      char seconds[32];
      // %g prints 30 as "30 s" and 2.5 as "2.5 s".
      snprintf(seconds, sizeof seconds, "%g s", UnattendedSeconds());
      line.Append(seconds);
    } else {
      line.Append(", answered by the operator");
    }
  }
  // A line of its own, whatever a writer left open before it or writes after it.
  line.Append('\n');
  // Without a log window the line is kept in early, to be written by LogEarlyMessages.
  if (!LogWindow()) {
    early.Append(line.View());
    return;
  }
  LogWrite(0, line.View());
}

// Writes the kept lines as one block and clears them, so a second call writes nothing.
void LogEarlyMessages() {
  if (early.length == 0) return;
  LogWrite(0, early.View());
  early.Clear();
}
