// The windowed application: terminate procedures and the process's one object.
#include "shell/Application.h"

// help and quit start as the platform's calls; a test can replace them.
aApplication::aApplication()
    : title(80, 80), helpFile(80, 80), terminateProcs(4), help(SystemHelp), quit(SystemQuit) {}

void aApplication::AddTerminateProc(aTerminateProc proc, void* userData) {
  terminateProcs.Append({proc, userData});
}

void aApplication::AddFinalTerminateProc(aTerminateProc proc, void* userData) {
  aTerminateEntry entry = {proc, userData};
  // It goes at the front, so Terminate, which walks from the end, asks it last.
  terminateProcs.Insert(0, &entry, 1);
}

void aApplication::RemoveTerminateProc(aTerminateProc proc, void* userData) {
  // The walk runs downward, so a removal never skips an entry. Every matching pair is removed,
  // duplicates included.
  for (int32_t i = terminateProcs.Count() - 1; i >= 0; i--) {
    if (terminateProcs[i].proc != proc || terminateProcs[i].userData != userData) continue;
    for (int32_t j = i; j + 1 < terminateProcs.Count(); j++)
      terminateProcs[j] = terminateProcs[j + 1];
    terminateProcs.length--;
  }
}

bool aApplication::Terminate() {
  // The first refusal stops the walk; the procedures not yet asked and quit do not run.
  for (int32_t i = terminateProcs.Count() - 1; i >= 0; i--)
    if (!terminateProcs[i].proc(terminateProcs[i].userData)) return false;
  if (quit) quit();
  return true;
}

aApplication& Application() {
  // Made on first call and never deleted.
  static aApplication* application = new aApplication;
  return *application;
}
