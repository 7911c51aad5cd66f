#include "catalogue/DirSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/Filelist.h"

namespace {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

std::vector<unsigned char> KeyOf(const std::string& name) {
  std::vector<unsigned char> key;
  EXPECT_GE(AppendNameSortKey(aStrd(name.data(), static_cast<int32_t>(name.size())), key), 0)
      << name;
  return key;
}

int CompareKeys(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  int c = n > 0 ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return Sign(c);
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareNames(const std::string& a, const std::string& b) {
  return Sign(CompareNamesNoCase(aStrd(a.data(), static_cast<int32_t>(a.size())),
                                 aStrd(b.data(), static_cast<int32_t>(b.size()))));
}

// Names a folder may hold that sort in surprising ways: letter case, accents and ligatures of the
// single-byte code page, punctuation that word sorting weighs apart, digits, control bytes, every
// byte value, and prefixes of one another.
std::vector<std::string> HostileNames() {
  std::vector<std::string> names = {
      "a.avi",   "A.AVI",    "a.avi ",        "a..avi",     "a-b.avi",    "ab.avi",
      "a'b.avi", "a b.avi",  "coop.tml",      "co-op.tml",  "co'op.tml",  "Co-Op.tml",
      "--.avi",  "-.avi",    "'.avi",         "a10.avi",    "a9.avi",     "a09.avi",
      "a1.avi",  "\xDF.avi", "ss.avi",        "SS.avi",     "\xE6.avi",   "ae.avi",
      "AE.avi",  "\xC6.avi", "\xE9t\xE9.avi", "ete.avi",    "\xC9TE.avi", "\x8C.avi",
      "oe.avi",  "\x9C.avi", "x\x01y.avi",    "xy.avi",     "x\x7Fy.avi", "~a.avi",
      "_a.avi",  "[a].avi",  "{a}.avi",       "a",          "A",          "aa",
      "\xFF",    "\xFE.tml", "\xA0x.avi",     "x\xADy.avi", "clip1234x",  "CLIP1234Y"};
  for (int c = 1; c < 256; c++) {
    names.push_back(std::string(1, static_cast<char>(c)));
    names.push_back("n" + std::string(1, static_cast<char>(c)) + ".avi");
  }
  return names;
}

// The listing trusts the keys for its whole order, so they must agree with the system's compare
// on every pair, equal names included.
TEST(DirSearch, SortKeysOrderAsTheNameCompare) {
  std::vector<std::string> names = HostileNames();
  std::vector<std::vector<unsigned char>> keys;
  for (const std::string& n : names) keys.push_back(KeyOf(n));
  for (size_t i = 0; i < names.size(); i++)
    for (size_t j = 0; j < names.size(); j++)
      ASSERT_EQ(CompareNames(names[i], names[j]), CompareKeys(keys[i], keys[j]))
          << "'" << names[i] << "' against '" << names[j] << "'";

  const char alphabet[] = {'a',    'A',    'b',    'Z',    '.',    '~',    '_',
                           '0',    '9',    '-',    '\'',   ' ',    '\xE9', '\xC9',
                           '\xDF', '\xE6', '\x7F', '\x01', '\xAD', '\xFF'};
  uint32_t random = 7;
  auto next = [&random] { return (random = random * 1103515245u + 12345u) >> 8; };
  std::string pair[2];
  for (int i = 0; i < 100000; i++) {
    for (std::string& n : pair) {
      n.assign(next() % 12, 'a');
      for (char& c : n) c = alphabet[next() % sizeof alphabet];
    }
    if (i % 3 == 0) pair[1] = pair[0].substr(0, next() % (pair[0].size() + 1)) + pair[1];
    ASSERT_EQ(CompareNames(pair[0], pair[1]), CompareKeys(KeyOf(pair[0]), KeyOf(pair[1])))
        << "'" << pair[0] << "' against '" << pair[1] << "'";
  }
}

// The list in the order the system's compare gives when each name is inserted before the first
// one that does not sort before it.
TEST(DirSearch, ListingOrderIsTheCompareOrder) {
  std::vector<std::string> names = HostileNames();
  aFileList list;
  std::vector<std::string> inserted;
  for (const std::string& n : names) {
    list.Add(aStrd(n.data(), static_cast<int32_t>(n.size())));
    size_t at = 0;
    while (at < inserted.size() && CompareNames(inserted[at], n) < 0) at++;
    inserted.insert(inserted.begin() + static_cast<long>(at), n);
  }
  ASSERT_EQ(static_cast<int32_t>(inserted.size()), list.Count());
  for (int32_t i = 0; i < list.Count(); i++)
    EXPECT_EQ(inserted[static_cast<size_t>(i)],
              std::string(list.At(i).data, static_cast<size_t>(list.At(i).length)))
        << i;
}

}  // namespace
