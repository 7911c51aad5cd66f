// Directory search of a POSIX system, matching the way the Windows search selects names: the
// wildcard is compared without regard to case, against the long name and against the short 8.3
// name Windows gives a long one (so "*.avi" also finds "x.avix" there, and here).

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include "catalogue/DirSearch.h"
#include "foundation/Bytes.h"

namespace {

// These characters are not allowed in an 8.3 name, and the short form replaces them with '_'.
bool Special(char c) {
  return c == '+' || c == ',' || c == ';' || c == '=' || c == '[' || c == ']';
}

// True when the name is already a valid 8.3 name, such as "clip.avi". "x.avix" is not, because its
// extension has four characters, and "readme." is not, because of its empty extension.
bool Legal83(aStrd name) {
  int32_t dot = -1;
  for (int32_t i = 0; i < name.length; i++) {
    char c = name.data[i];
    if (c == '.') {
      if (dot >= 0) return false;
      dot = i;
    } else if (c == ' ' || Special(c) || static_cast<unsigned char>(c) < 32) {
      return false;
    }
  }
  int32_t base = dot < 0 ? name.length : dot;
  int32_t ext = dot < 0 ? 0 : name.length - dot - 1;
  return base >= 1 && base <= 8 && ext <= 3 && !(dot >= 0 && ext == 0);
}

// The usual short form of a long name: six characters of the base, "~1", three of the extension.
// out has room for 13 bytes.
int32_t ShortName(aStrd name, char* out) {
  // The search for the last dot starts at index 1, so ".hidden" has no extension and becomes
  // "hidden~1".
  int32_t dot = -1;
  for (int32_t i = 1; i < name.length; i++)
    if (name.data[i] == '.') dot = i;
  int32_t n = 0;
  int32_t baseEnd = dot < 0 ? name.length : dot;
  for (int32_t i = 0; i < baseEnd && n < 6; i++) {
    char c = name.data[i];
    // Spaces and dots are dropped and do not count toward the six characters: "x.avix" becomes
    // "x~1.avi", which "*.avi" matches.
    if (c == ' ' || c == '.') continue;
    out[n++] = Special(c) ? '_' : c;
  }
  out[n++] = '~';
  out[n++] = '1';
  if (dot >= 0) {
    out[n++] = '.';
    for (int32_t i = dot + 1, k = 0; i < name.length && k < 3; i++) {
      char c = name.data[i];
      if (c == ' ') continue;
      out[n++] = Special(c) ? '_' : c;
      k++;
    }
  }
  return n;
}

// A name that is already 8.3 has no separate short form, so only its long name is tried.
bool Matches(aStrd wildcard, aStrd name) {
  if (WildcardMatches(wildcard, name)) return true;
  if (Legal83(name)) return false;
  // ShortName writes at most 12 bytes: 6 + "~1" + "." + 3.
  char shortName[16];
  return WildcardMatches(wildcard, aStrd(shortName, ShortName(name, shortName)));
}

// Closes the directory on every return path of SearchDirectory.
struct aDirCloser {
  DIR* dir;
  ~aDirCloser() {
    if (dir) closedir(dir);
  }
};

}  // namespace

bool WildcardMatches(aStrd pattern, aStrd name) {
  // "*.*" is every name, dot or no dot, as on Windows.
  if (pattern.length == 3 && std::memcmp(pattern.data, "*.*", 3) == 0) return true;
  // On a mismatch, matching goes back to the last '*' and lets it take one more name character.
  // For "a*c" against "abc", 'c' fails against 'b', so the '*' absorbs 'b' and 'c' then matches.
  int32_t p = 0, n = 0, star = -1, resume = 0;
  while (n < name.length) {
    if (p < pattern.length && pattern.data[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.length &&
               (pattern.data[p] == '?' || FoldAscii(pattern.data[p]) == FoldAscii(name.data[n]))) {
      p++;
      n++;
    } else if (star >= 0) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.length && pattern.data[p] == '*') p++;
  return p == pattern.length;
}

bool SearchDirectory(const char* path, aFoundName found, void* context, aDirSnapshot* snapshot) {
  std::string folder(path);
  for (char& c : folder)
    if (c == '\\') c = '/';
  size_t slash = folder.rfind('/');
  std::string pattern = slash == std::string::npos ? folder : folder.substr(slash + 1);
  // The folder keeps its trailing slash, and "." stands for a path with no slash; the snapshot is
  // matched on this exact string.
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
  aStrd wildcard(pattern.data(), static_cast<int32_t>(pattern.size()));
  bool any = false;

  if (snapshot && snapshot->taken && snapshot->folder == folder) {
    // A folder recorded as unreadable returns false without being opened again.
    if (!snapshot->readable) return false;
    const char* end = snapshot->names.data() + snapshot->names.size();
    // Names are stored one after another, each ending at its NUL.
    for (const char* p = snapshot->names.data(); p < end;) {
      aStrd name(p);
      if (Matches(wildcard, name)) {
        found(context, name.data, name.length);
        any = true;
      }
      p += name.length + 1;
    }
    return any;
  }

  aDirCloser dir{opendir(folder.c_str())};
  // The snapshot records every entry, not only those that match, so later patterns in the same
  // folder can be answered from it.
  if (snapshot) {
    snapshot->taken = true;
    snapshot->readable = dir.dir != nullptr;
    snapshot->folder = folder;
    snapshot->names.clear();
  }
  if (!dir.dir) return false;
  while (dirent* entry = readdir(dir.dir)) {
    aStrd name(entry->d_name);
    if (snapshot) {
      snapshot->names.insert(snapshot->names.end(), name.data, name.data + name.length);
      snapshot->names.push_back(0);
    }
    if (Matches(wildcard, name)) {
      found(context, name.data, name.length);
      any = true;
    }
  }
  // Also false when the folder was read but nothing matched.
  return any;
}

bool FolderExists(const char* path) {
  // A null or empty path means the current folder.
  std::string folder(path && *path ? path : ".");
  for (char& c : folder)
    if (c == '\\') c = '/';
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int CompareNamesNoCase(aStrd a, aStrd b) {
  int32_t n = a.length < b.length ? a.length : b.length;
  for (int32_t i = 0; i < n; i++) {
    // Bytes that are already equal are not folded; folded bytes are compared as unsigned, and when
    // one name is a prefix of the other, the shorter one sorts first.
    if (a.data[i] == b.data[i]) continue;
    unsigned char x = static_cast<unsigned char>(FoldAscii(a.data[i]));
    unsigned char y = static_cast<unsigned char>(FoldAscii(b.data[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
}

// The folded bytes themselves: compared as unsigned bytes, then by length, they are the order
// above.
int32_t AppendNameSortKey(aStrd name, std::vector<unsigned char>& keys) {
  // A negative length returns -1 and leaves keys untouched.
  if (name.length < 0) return -1;
  size_t at = keys.size();
  keys.resize(at + static_cast<size_t>(name.length));
  for (int32_t i = 0; i < name.length; i++)
    keys[at + static_cast<size_t>(i)] = static_cast<unsigned char>(FoldAscii(name.data[i]));
  return name.length;
}
