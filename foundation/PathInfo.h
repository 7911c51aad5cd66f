#pragma once
// Splits a path once into views of its parts; nothing is copied. "\" and "/" both separate.

#include <cstdint>

#include "foundation/Strings.h"

class aPathInfo {
 public:
  aStrd path;
  aStrd drive;      // up to and including the last ":"
  aStrd directory;  // after the drive, up to and including the last "\" or "/"
  aStrd fileName;   // the last component without its extension
  aStrd extension;  // from the last "." of the last component, dot included
  aStrd stem;       // fileName without its trailing decimal digits
  aStrd digits;     // the trailing decimal digits of fileName
  int32_t number;   // value of digits (0 without); a value beyond 32 bits gives 2147483647

  explicit aPathInfo(aStrd fullPath);
};

// True when the system would take path for a device rather than a disk file: a name in a device
// namespace ("\\.\", "\\?\", "\??\", either slash) or a last component whose name before its
// first "." or ":", trailing blanks dropped, is a reserved device name (CON, PRN, AUX, NUL,
// COM0 to COM9, LPT0 to LPT9, CONIN$, CONOUT$, CLOCK$; any case, any extension). Opening such a
// name can wait for ever (a serial port, a pipe), so readers refuse it before they open anything.
bool NamesDevice(aStrd path);
