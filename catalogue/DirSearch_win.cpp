// Directory search and name order of Windows.

#include <windows.h>

#include "catalogue/DirSearch.h"

bool SearchDirectory(const char* path, aFoundName found, void* context, aDirSnapshot*) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(path, &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    entry.cFileName[MAX_PATH - 1] = 0;
    found(context, entry.cFileName, static_cast<int32_t>(lstrlenA(entry.cFileName)));
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return true;
}

bool FolderExists(const char* path) {
  DWORD attributes = GetFileAttributesA(path && *path ? path : ".");
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int CompareNamesNoCase(aStrd a, aStrd b) {
  int r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data ? a.data : "", a.length,
                         b.data ? b.data : "", b.length);
  return r == 0 ? 0 : r - CSTR_EQUAL;
}

// The system's own sort key for the same locale and flags as the compare above: comparing two
// keys byte by byte is that compare, without a call per comparison.
int32_t AppendNameSortKey(aStrd name, std::vector<unsigned char>& keys) {
  const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
  if (name.length < 0 || (name.length > 0 && !name.data)) return -1;
  // A length of 0 is refused; the empty text as a terminated one has the key of a name that holds
  // only ignored characters, as the compare has it.
  const char* text = name.length > 0 ? name.data : "";
  int length = name.length > 0 ? name.length : -1;
  // One call for the usual name; the size is asked first only for a key that does not fit here.
  char local[1024];
  int made = LCMapStringA(LOCALE_USER_DEFAULT, flags, text, length, local, sizeof local);
  if (made > 0) {
    keys.insert(keys.end(), local, local + made);
    return made;
  }
  int need = LCMapStringA(LOCALE_USER_DEFAULT, flags, text, length, nullptr, 0);
  if (need <= 0) return -1;
  size_t at = keys.size();
  keys.resize(at + static_cast<size_t>(need));
  made = LCMapStringA(LOCALE_USER_DEFAULT, flags, text, length,
                      reinterpret_cast<char*>(keys.data() + at), need);
  if (made <= 0) {
    keys.resize(at);
    return -1;
  }
  keys.resize(at + static_cast<size_t>(made));
  return made;
}
