// Natively there is no board driver: the library never loads and every entry stays a stub.
#include "board/Mrvinter.h"

void* OpenDriverLibrary(const char* name) { return nullptr; }

aDriverProc FindDriverEntry(void* library, const char* name) { return nullptr; }

void CloseDriverLibrary(void* library) {}
