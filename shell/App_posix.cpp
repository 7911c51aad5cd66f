// The application object's system calls natively: the program's name; no version resource and
// no registry (settings keep their defaults).
#include <unistd.h>

#include "shell/App.h"

aStrd ExecutableName() {
  aString name(4096, 1);
  ssize_t n = readlink("/proc/self/exe", name.data, 4096);
  if (n <= 0 || n >= 4096) return aStrd();
  return TempCopy(aStrd(name.data, static_cast<int32_t>(n)));
}

bool ReadVersionInfo(aStrd, aVersionInfo* info) {
  *info = aVersionInfo();
  return false;
}

void* RegistryCurrentUser() { return nullptr; }
void* RegistryOpenKey(void*, aStrd) { return nullptr; }
void RegistryCloseKey(void*) {}
bool RegistryReadText(void*, aStrd, aStringMaker*) { return false; }
bool RegistryWriteText(void*, aStrd, aStrd) { return false; }
