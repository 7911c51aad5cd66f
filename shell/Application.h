#pragma once
// The windowed application itself, as the shell keeps it: its title and help file, its main and
// active forms, the procedures asked before it terminates, the handler the message loop offers
// each message to, and the system calls behind help and the end of the message loop. One per
// process, made on first use. Main thread only.

#include <cstdint>

#include "foundation/Array.h"
#include "foundation/Strings.h"

class aWinForm;

// The help system's commands: a macro, and the help's contents.
const uint32_t kHelpCommand = 0x102;
const uint32_t kHelpFinder = 11;

// What the windowed application itself keeps for the shell.
struct aApplication {
  aString title;
  aString helpFile;
  // The first form that got an aForm while none was main; null once it is gone.
  aWinForm* mainForm = nullptr;
  // The form that has the focus; the key hook offers keys to its graphic controls.
  aWinForm* activeForm = nullptr;

  // Procedures asked when the application is to terminate, last registered first; any of them
  // can refuse by returning false.
  typedef bool (*aTerminateProc)(void* userData);
  struct aTerminateEntry {
    aTerminateProc proc;
    void* userData;
  };
  tArray<aTerminateEntry> terminateProcs;
  void AddTerminateProc(aTerminateProc proc, void* userData);
  // Asked after every procedure of AddTerminateProc, whenever those were registered: for one that
  // acts rather than asks (the settings' save), so that it runs only once all the others agreed
  // and never for a termination that one of them refuses.
  void AddFinalTerminateProc(aTerminateProc proc, void* userData);
  void RemoveTerminateProc(aTerminateProc proc, void* userData);
  // Runs the procedures; when all agree, ends the message loop (quit). True when it did.
  bool Terminate();

  // The application's message handler, which the message loop offers each message before it
  // dispatches it; true when handled. message, wParam and lParam as the system gives them.
  typedef bool (*aMessageHandler)(void* userData, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);
  aMessageHandler onMessage = nullptr;
  void* onMessageData = nullptr;
  bool HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return onMessage && onMessage(onMessageData, message, wParam, lParam);
  }

  // The system calls, as slots a test can fill: the help system (help file, command, data) and
  // the end of the message loop. Platform defaults.
  void (*help)(aStrd helpFile, uint32_t command, aStrd data);
  void (*quit)();

  aApplication();
};
aApplication& Application();

// The platform's help call and end of the message loop (the defaults of the slots above).
void SystemHelp(aStrd helpFile, uint32_t command, aStrd data);
void SystemQuit();
