// The log window where there is no window system: no windows, no timer; the log file is real.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "log/LogForm.h"

bool LogWindowsCreate(TLogForm&) { return false; }

void LogWindowsDestroy(TLogForm&) {}

void LogMemoShowFont(TLogForm&) {}

void LogMemoShowChange(TLogForm&, const aLogMemo::aChange&) {}

void* LogTimerStart(uint32_t) { return nullptr; }

void LogTimerStop(void*) {}

bool LogFileAppend(aStrd path, aStrd bytes, int32_t* written) {
  *written = 0;
  // A NUL would end the name early and name another file.
  if (path.length <= 0 || std::memchr(path.data, '\0', path.length)) return false;
  aString name(0, 80);
  name.Assign(path);
  // Only a regular file, or none yet: opening a pipe or a device could block or write elsewhere.
  struct stat info;
  if (stat(name.CStr(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
  int file = open(name.CStr(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (file < 0) return false;
  bool ok = fstat(file, &info) == 0 && S_ISREG(info.st_mode);
  // Plain writes, so that what a failing one took is known to the byte.
  while (ok && *written < bytes.length) {
    ssize_t n = write(file, bytes.data + *written, static_cast<size_t>(bytes.length - *written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      *written += static_cast<int32_t>(n);
  }
  ok = close(file) == 0 && ok;
  return ok;
}
