#pragma once
// The two things the folder listing needs from the operating system: its directory search over a
// wildcard path, and its locale-aware, case-insensitive order of names.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Strings.h"

// Called with every name the search finds (the name only, without its folder).
typedef void (*aFoundName)(void* context, const char* name, int32_t length);

// The entries of one folder as the first search of a listing read them, for the listing's further
// patterns in the same folder. Only the native search uses it (one walk per listing instead of one
// per pattern, the same snapshot for every pattern); the Windows search asks the system each time.
class aDirSnapshot {
 public:
  aDirSnapshot() : taken(false), readable(false) {}
  bool taken;
  bool readable;
  std::string folder;
  std::vector<char> names;  // each followed by a NUL
};

// Searches the folder part of path for the names matching its last component, a wildcard ("*"
// any run, "?" one character, case not significant). False when the search cannot start: no such
// folder, nothing matches, no access.
bool SearchDirectory(const char* path, aFoundName found, void* context,
                     aDirSnapshot* snapshot = nullptr);

// True when path names an existing folder ("" is the current one). For telling a person why a
// listing is empty; the listing itself never asks.
bool FolderExists(const char* path);

// Less than, equal to or greater than 0 as a sorts before, with or after b, case ignored.
int CompareNamesNoCase(aStrd a, aStrd b);

// Appends the name's sort key to keys and returns its length, or -1 when none can be made (keys
// is then as before). Keys compared byte by byte as unsigned values, a key that is a prefix of
// another first, order exactly as CompareNamesNoCase does, and equal keys belong to names it calls
// equal: the listing computes one key per name instead of asking the system at every comparison.
int32_t AppendNameSortKey(aStrd name, std::vector<unsigned char>& keys);

// The wildcard rule of the native search, for its tests: the pattern against a whole name.
bool WildcardMatches(aStrd pattern, aStrd name);
