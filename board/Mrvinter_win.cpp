// The driver library through the system's library loader.
#include <windows.h>

#include "board/Mrvinter.h"

void* OpenDriverLibrary(const char* name) { return LoadLibraryA(name); }

aDriverProc FindDriverEntry(void* library, const char* name) {
  // A null library, which LoadLibraryA returns on failure, finds no entry and never reaches
  // GetProcAddress.
  if (!library) return nullptr;
  return reinterpret_cast<aDriverProc>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseDriverLibrary(void* library) {
  // Closing a library that never opened does nothing.
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}
