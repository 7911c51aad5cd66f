#pragma once
// aStrd in tests: GoogleTest prints a view as its text, tests compare it with texts directly, and
// Str makes a std::string of it where one is needed.

#include <ostream>
#include <string>

#include "foundation/Strings.h"

namespace mrvtest {

inline std::string Str(aStrd v) {
  return std::string(v.data ? v.data : "", static_cast<size_t>(v.length > 0 ? v.length : 0));
}

}  // namespace mrvtest

// Found by GoogleTest through the argument's namespace (the global one, where aStrd lives).
inline void PrintTo(const aStrd& v, std::ostream* out) { *out << '"' << mrvtest::Str(v) << '"'; }

inline bool operator==(aStrd a, const std::string& b) { return mrvtest::Str(a) == b; }
inline bool operator==(const std::string& a, aStrd b) { return b == a; }
inline bool operator!=(aStrd a, const std::string& b) { return !(a == b); }
inline bool operator!=(const std::string& a, aStrd b) { return !(b == a); }
