/*
 * Splits a path into views in one left-to-right scan, then takes the run of trailing digits off
 * the file name. NamesDevice works separately: it checks for device-namespace prefixes, then
 * compares the last component's base name with the reserved device names.
 */
#include "foundation/PathInfo.h"

aPathInfo::aPathInfo(aStrd fullPath) : path(fullPath), number(0) {
  const char* p = path.data;
  int32_t n = path.length;
  int32_t dirStart = 0, nameStart = 0, extStart = -1;
  // Each ":" or separator restarts the name and forgets any dot, so a dot in a directory never
  // counts. "C:\a.b\x7.txt" gives "C:", "\a.b\", "x7" and ".txt", then stem "x" and number 7.
  for (int32_t i = 0; i < n; i++) {
    char c = p[i];
    if (c == ':') {
      dirStart = nameStart = i + 1;
      extStart = -1;
    } else if (c == '\\' || c == '/') {
      nameStart = i + 1;
      extStart = -1;
    } else if (c == '.') {
      extStart = i;
    }
  }
  // Without a dot the extension is the empty view at the end.
  if (extStart < 0) extStart = n;
  drive = path.Sub(0, dirStart);
  directory = path.Sub(dirStart, nameStart - dirStart);
  fileName = path.Sub(nameStart, extStart - nameStart);
  extension = path.Sub(extStart, n - extStart);

  int32_t d = fileName.length;
  while (d > 0 && fileName.data[d - 1] >= '0' && fileName.data[d - 1] <= '9') d--;
  stem = fileName.Sub(0, d);
  digits = fileName.Sub(d, fileName.length - d);
  int64_t value = 0;
  for (int32_t i = 0; i < digits.length; i++) {
    value = value * 10 + (digits.data[i] - '0');
    // The break also stops value growing, so it cannot overflow int64_t.
    if (value > INT32_MAX) {
      value = INT32_MAX;  // a longer run of digits saturates
      break;
    }
  }
  number = static_cast<int32_t>(value);
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// b is an upper-case, NUL-ended name; the match holds only when all n bytes match and b ends
// exactly there.
bool SameNoCase(const char* a, int32_t n, const char* b) {
  int32_t i = 0;
  for (; i < n && b[i]; i++)
    if (Upper(a[i]) != b[i]) return false;
  return i == n && !b[i];
}

}  // namespace

bool NamesDevice(aStrd path) {
  const char* p = path.data;
  int32_t n = path.length;
  if (!p || n <= 0) return false;
  if (n >= 4 && IsSeparator(p[0]) && IsSeparator(p[3]) &&
      ((IsSeparator(p[1]) && (p[2] == '.' || p[2] == '?')) || (p[1] == '?' && p[2] == '?')))
    return true;
  // A leading drive such as "C:" is skipped, so "C:nul" still names NUL; a later separator moves
  // start past it.
  int32_t start = n >= 2 && p[1] == ':' ? 2 : 0;
  for (int32_t i = 0; i < n; i++)
    if (IsSeparator(p[i])) start = i + 1;
  int32_t end = start;
  while (end < n && p[end] != '.' && p[end] != ':') end++;
  while (end > start && p[end - 1] == ' ') end--;
  const char* base = p + start;
  int32_t length = end - start;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : kDevices)
    if (SameNoCase(base, length, device)) return true;
  // Exactly one digit after COM or LPT, so "com1.log" is a device but "COM10" is not.
  if (length == 4 && (SameNoCase(base, 3, "COM") || SameNoCase(base, 3, "LPT")) && base[3] >= '0' &&
      base[3] <= '9')
    return true;
  return false;
}
