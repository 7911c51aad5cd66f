// Child programs of a test (Windows): started with the test's environment, waited for, and
// judged by their exit code.
#pragma once

#include <windows.h>

#include <string>

namespace mrvtest {

constexpr DWORD kProgramNotStarted = 9999;
constexpr DWORD kProgramNotEnded = 9998;

// Runs commandLine in directory (null: the test's own) and returns its exit code;
// kProgramNotStarted when it could not start, kProgramNotEnded when it did not end within a
// minute (it is then ended, so no test leaves a child behind).
inline DWORD RunProgram(const std::string& commandLine, const char* directory = nullptr) {
  std::string line = commandLine;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, directory, &si, &pi))
    return kProgramNotStarted;
  DWORD code = kProgramNotEnded;
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  else
    TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code;
}

}  // namespace mrvtest
