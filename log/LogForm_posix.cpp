// The log window where there is no window system: no windows, no timer; the log file is real.

#include <stdio.h>
#include <sys/stat.h>

#include <cstring>

#include "log/LogForm.h"

bool LogWindowsCreate(TLogForm&) { return false; }

void LogWindowsDestroy(TLogForm&) {}

void LogMemoShowChange(TLogForm&, const aLogMemo::aChange&) {}

void* LogTimerStart(uint32_t) { return nullptr; }

void LogTimerStop(void*) {}

bool LogFileAppend(aStrd path, aStrd bytes) {
  // A NUL would end the name early and name another file.
  if (path.length <= 0 || std::memchr(path.data, '\0', path.length)) return false;
  aString name(0, 80);
  name.Assign(path);
  // Only a regular file, or none yet: opening a pipe or a device could block or write elsewhere.
  struct stat info;
  if (stat(name.CStr(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
  FILE* file = fopen(name.CStr(), "a");
  if (!file) return false;
  bool ok = fwrite(bytes.data, 1, bytes.length, file) == static_cast<size_t>(bytes.length);
  ok = fflush(file) == 0 && ok;
  ok = fclose(file) == 0 && ok;
  return ok;
}
