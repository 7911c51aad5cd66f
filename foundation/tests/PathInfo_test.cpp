/*
 * Checks that aPathInfo splits a path into drive, directory, file name and extension, and the file
 * name into a stem and trailing digits with their value. It also checks that each part is a view
 * lying inside the given text, and that NamesDevice tells reserved device names and
 * device-namespace prefixes from ordinary names.
 */
#include "foundation/PathInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/Text.h"

namespace {

using mrvtest::Str;

// The drive runs to the last colon ("x:y:") and the directory runs to the last slash of either
// kind. The extension starts at the file name's last dot, and a name that starts with its dot is
// all extension. Digits that overflow clamp the number, so "99999999999" gives 2147483647.
TEST(PathInfo, Splits) {
  struct {
    const char* path;
    const char *drive, *directory, *fileName, *extension, *stem, *digits;
    int number;
  } cases[] = {
      {"D:\\clips\\take12.avi", "D:", "\\clips\\", "take12", ".avi", "take", "12", 12},
      {"C:\\old.set\\readme", "C:", "\\old.set\\", "readme", "", "readme", "", 0},
      {"name.tml", "", "", "name", ".tml", "name", "", 0},
      {"C:", "C:", "", "", "", "", "", 0},
      {"C:\\media\\folder", "C:", "\\media\\", "folder", "", "folder", "", 0},
      {"/a/b.c/d.e.f", "", "/a/b.c/", "d.e", ".f", "d.e", "", 0},
      {"x:y:z\\007", "x:y:", "z\\", "007", "", "", "007", 7},
      {"dir/", "", "dir/", "", "", "", "", 0},
      {".hidden", "", "", "", ".hidden", "", "", 0},
      {"a\\b/c", "", "a\\b/", "c", "", "c", "", 0},
      {"clip99999999999.avi", "", "", "clip99999999999", ".avi", "clip", "99999999999", 2147483647},
      {"", "", "", "", "", "", "", 0},
  };
  for (auto& c : cases) {
    aPathInfo p{aStrd(c.path)};
    EXPECT_EQ(c.path, Str(p.path));
    EXPECT_EQ(c.drive, Str(p.drive)) << c.path;
    EXPECT_EQ(c.directory, Str(p.directory)) << c.path;
    EXPECT_EQ(c.fileName, Str(p.fileName)) << c.path;
    EXPECT_EQ(c.extension, Str(p.extension)) << c.path;
    EXPECT_EQ(c.stem, Str(p.stem)) << c.path;
    EXPECT_EQ(c.digits, Str(p.digits)) << c.path;
    EXPECT_EQ(c.number, p.number) << c.path;
  }
}

// The directory is the 65520 'd' bytes plus the backslash, hence 65536 - 16 + 1. The extension's
// pointer, four bytes before the buffer's end, shows that the parts point into the caller's bytes
// rather than into copies.
TEST(PathInfo, ViewsLieInThePathAndNeedNoTerminator) {
  // 64 KiB path in an exactly sized heap buffer: the sanitizer sees any byte read past it.
  std::string text = "E:" + std::string(65536 - 16, 'd') + "\\clip12345.avi";
  char* buffer = new char[text.size()];
  text.copy(buffer, text.size());
  aPathInfo p(aStrd(buffer, static_cast<int32_t>(text.size())));
  EXPECT_EQ(65536, p.path.length);
  EXPECT_EQ("E:", Str(p.drive));
  EXPECT_EQ(65536 - 16 + 1, p.directory.length);
  EXPECT_EQ("clip12345", Str(p.fileName));
  EXPECT_EQ(12345, p.number);
  EXPECT_EQ(buffer + text.size() - 4, p.extension.data);
  delete[] buffer;
}

TEST(PathInfo, DeviceNamesAreToldFromFileNames) {
  struct {
    const char* path;
    bool device;
  } cases[] = {
      {"COM1.avi", true},
      {"C:\\media\\COM1.avi", true},
      {"c:/media/lpt9.tml", true},
      {"CON", true},
      {"nul", true},
      {"C:\\x\\aux.tar.gz", true},
      {"COM1 .avi", true},
      {"COM1.avi. ", true},
      {"COM1:", true},
      {"C:COM1.avi", true},
      {"CONOUT$", true},
      {"\\\\.\\pipe\\x.avi", true},
      {"\\\\?\\C:\\", true},
      {"//./COM1", true},
      {"\\??\\C:\\a.avi", true},
      {"COM10.avi", false},
      {"COM.avi", false},
      {"comet.avi", false},
      {"C:\\CON\\clip.avi", false},
      {"console.avi", false},
      {"\\\\server\\share\\clip.avi", false},
      {"C:\\media\\clip.avi", false},
      {"", false},
  };
  for (auto& c : cases) EXPECT_EQ(c.device, NamesDevice(aStrd(c.path))) << c.path;
  // The device name is found after a 300-byte directory too.
  std::string longName = "C:\\" + std::string(300, 'a') + "\\COM1.avi";
  EXPECT_TRUE(NamesDevice(aStrd(longName.c_str())));
}

}  // namespace
