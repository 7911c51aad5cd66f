// The application's system calls natively: no help and no message loop to end.
#include "shell/Application.h"

void SystemHelp(aStrd, uint32_t, aStrd) {}
void SystemQuit() {}
