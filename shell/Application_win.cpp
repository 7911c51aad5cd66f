// The application's system calls on Windows: help and the end of the message loop.
#include <windows.h>

#include "shell/Application.h"
#include "shell/WinForm.h"

void SystemHelp(aStrd helpFile, uint32_t command, aStrd data) {
  aString file(80, 80);
  file.Assign(helpFile);
  aString argument(80, 80);
  argument.Assign(data);
  aWinForm* main = Application().mainForm;
  HWND window = main ? static_cast<HWND>(main->Window()) : nullptr;
  WinHelpA(window, file.CStr(), command,
           command == kHelpCommand ? reinterpret_cast<ULONG_PTR>(argument.CStr()) : 0);
}

void SystemQuit() { PostQuitMessage(0); }
