#pragma once
// The hidden main form and the process's start-up and ending.
//
// Start-up: the main thread's apartment, the switches (a registration run ends there), the class
// object for clients, the termination check, the main form (which builds the board binding and
// the engine), the log window, the message loop. Ending: the loop ends on the last release of a
// client-started server, or when the application terminates; the class object is withdrawn
// before the forms go, and the engine clears its pointer before it goes, so no call reaches a
// destroyed engine.

#include "board/Mrvinter.h"
#include "engine/AsRun.h"
#include "engine/Mrvservprepare.h"
#include "shell/Form.h"

// No controls and no events: it owns, in this order, its form state, the board binding, the
// as-run record and the engine, and is destroyed in the reverse order (the engine first, so
// that the record sees the item on air leave). Its window is message-only,
// so it needs no display; a WM_CLOSE sent to it asks the application to terminate.
class TMrvAirServerMainForm : public aWinForm {
 public:
  // Builds the members in order (the binding may ask the operator about the driver version, and
  // may end the process), then loads the program's settings.
  TMrvAirServerMainForm();
  ~TMrvAirServerMainForm() override;

  aForm state;
  MirvaneInterface board;
  // Told by the engine only when the "AsRun" setting names a file.
  aAsRunRecord asRun;
  MrvServPrepare engine;
};

// The main form's caption, by which a tool finds its message-only window (FindWindowEx with
// HWND_MESSAGE) to ask the server to close.
extern const char kMainFormCaption[];

// The termination check: with switch AUTOMATION, asks the operator whether to close although
// clients may still use the server (Yes closes); otherwise agrees.
bool AutomationWarning(void* userData);

// The exit code of a process that an exception ended.
enum { kExitUnexpectedFailure = 3 };

// The forms' part of the program: reads the "Unattended" setting, builds the main form (board
// binding, engine, settings) and the log window, listens for the end of the Windows session, runs
// loop, then ends both with EndServer (closing the engine, giving back the board, saving the
// settings and the log). An exception out of the forms' start-up or the loop, or out of a form's
// end, still ends whatever was made, after logging its text in category 0; the answer is then
// kExitUnexpectedFailure, else 0.
int RunServerForms(void (*loop)(void* data), void* data);

// The whole program for the command line; the exit code.
int ServerMain(const char* commandLine);
// The end of a serving process, once (a second call finds nothing left): the class object
// withdrawn, the log window and the main form destroyed (the engine closes, the board's units are
// given back, the settings saved). After the message loop, or at the end of the Windows session.
void EndServer();
