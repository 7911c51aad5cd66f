// The server's entry point, its hidden main form and its message loop.
#include "server/Mrvairservmain.h"

#include <windows.h>
#include <objbase.h>

#include <exception>
#include <new>

#include "log/Applog.h"
#include "log/LogForm.h"
#include "shell/App.h"
#include "shell/Application.h"
#include "shell/MessageBox.h"
#include "server/Registration.h"
#include "server/ServerModule.h"
#include "server/SessionEnd.h"
#include "server/Unattended.h"

const char kMainFormCaption[] = "MrvAirServerMainForm";

namespace {

bool startedByClient = false;
TMrvAirServerMainForm* mainForm = nullptr;
TLogForm* logForm = nullptr;

// The design: 474 x 310 at 334, 202, in the form framework's font, "MS Sans Serif" 11 pixels
// high (8 points). Given at construction: the first form's aForm takes its font as the template
// of every form's default font.
aFormDesign MainFormDesign() {
  aFormDesign design(aFormRect{334, 202, 334 + 474, 202 + 310});
  design.font.face.Assign("MS Sans Serif");
  design.font.size = 8;
  return design;
}

// WM_CLOSE is the request to terminate; everything else is the form's own.
bool MainFormMessage(void*, uint32_t message, uintptr_t, intptr_t, intptr_t* result) {
  if (message != WM_CLOSE) return false;
  Application().Terminate();
  *result = 0;
  return true;
}

void RunMessageLoop() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (Application().HandleMessage(msg.message, msg.wParam, msg.lParam)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

TMrvAirServerMainForm::TMrvAirServerMainForm()
    : aWinForm("MrvAirServerMainForm", kMainFormCaption, MainFormDesign()),
      state(*this),
      board(),
      asRun(),
      engine() {
  onWindowMessage = MainFormMessage;
  onWindowMessageData = this;
  CreateFormWindow(kFormMessageOnly);
  // The form is never shown: nothing calls Show().
  LoadSettings();
  asRun.SetPath(AsRunSetting());
  if (asRun.On()) engine.AirObserver = &asRun;
}

// The engine that closes now is the server that ends.
TMrvAirServerMainForm::~TMrvAirServerMainForm() { asRun.SetEnding(); }

bool AutomationWarning(void*) {
  if (!startedByClient) return true;
  const char text[] =
      "There are still active automation objects in this application. One or more clients may "
      "have references to these objects, so closing this application may cause those clients to "
      "fail.\n\nAre you sure you want to close this application?";
  const char title[] = "Automation Warning";
  // Unattended, the default No keeps the server on air; logged like every other box.
  aAnswerer by = kAnsweredByPerson;
  int answer = UnattendedSystemMessageBox(
      text, title, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL, &by);
  LogMessageShown(text, title, "Yes|No", MessageBoxAnswer("Yes|No", answer), by);
  return answer == IDYES;
}

namespace {

// Logs the text of what ended the process in the operator log (category 0), for the log window's
// end to write to the log file.
void LogFailure(const char* what) {
  LogWrite(0, "\nUnexpected failure, server ends: ", aStrd(what ? what : ""), "\n");
}

// Set when an ending form threw: the process then ends with kExitUnexpectedFailure.
bool endFailed = false;

}  // namespace

int RunServerForms(void (*loop)(void* data), void* data) {
  int code = 0;
  try {
    // Before the main form: its driver question is already unattended and logged.
    LoadUnattendedSettings();
    mainForm = new TMrvAirServerMainForm;
    // Made once and never shown: LogEnabled and LogWrite reach it from here on.
    logForm = new TLogForm;
    LogEarlyMessages();
    WatchSessionEnd(EndServer);
    loop(data);
  } catch (const std::exception& e) {
    LogFailure(e.what());
    code = kExitUnexpectedFailure;
  } catch (...) {
    LogFailure("unknown exception");
    code = kExitUnexpectedFailure;
  }
  EndServer();
  return endFailed ? kExitUnexpectedFailure : code;
}

void EndServer() {
  StopWatchingSessionEnd();
  // No new activation, and no call through an existing object reaches the engine from here on:
  // the engine clears its pointer first thing in its destructor.
  RevokeServerClassObject();
  TLogForm* log = logForm;
  TMrvAirServerMainForm* main = mainForm;
  logForm = nullptr;
  mainForm = nullptr;
  // Before the main form, so that the last form's end saves the settings; each end on its own, so
  // that one that throws does not skip the other.
  try {
    delete log;
  } catch (...) {
    endFailed = true;
  }
  try {
    delete main;
  } catch (...) {
    endFailed = true;
  }
}

int ServerMain(const char* commandLine) {
  uint32_t switches = ServerSwitches(commandLine);
  if (switches & kSwitchRegServer) {
    RegisterServer();
    return 0;
  }
  if (switches & kSwitchUnregServer) {
    UnregisterServer();
    return 0;
  }
  startedByClient = (switches & kSwitchAutomation) != 0;
  if (!(switches & (kSwitchAutomation | kSwitchEmbedding))) RegisterServer();
  InitServerModule(GetCurrentThreadId(), startedByClient);
  // Messages posted to the thread (the quit of the last release) need its queue.
  MSG peek;
  PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE);

  RegisterServerClassObject();
  Application().AddTerminateProc(AutomationWarning, nullptr);
  return RunServerForms([](void*) { RunMessageLoop(); }, nullptr);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  int code = 0;
  try {
    code = ServerMain(GetCommandLineA());
  } catch (const std::exception& e) {
    code = kExitUnexpectedFailure;
    SystemMessageBox(e.what(), "mrvairserver", MB_OK | MB_ICONERROR);
  } catch (...) {
    code = kExitUnexpectedFailure;
    SystemMessageBox("Unexpected failure", "mrvairserver", MB_OK | MB_ICONERROR);
  }
  CoUninitialize();
  return code;
}
