// The switches as clients and the system write them, and the registration data under a scratch
// key of the test's own (the classes root of the test prefix belongs to the end-to-end tests).
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "server/Registration.h"

namespace {

// One row of the switch table: a whole command line and the bit set ServerSwitches must return for
// it, with name printed when the row fails.
struct SwitchCase {
  const char* name;
  const char* commandLine;
  uint32_t expected;
};

// Going by these rows, a switch counts with '/' or '-' in any case, anywhere after the program
// path, quoted or tab-separated, but only as a whole word: "/RegServers" and "REGSERVER" give 0,
// and a switch inside the program path itself is ignored.
const SwitchCase kSwitchCases[] = {
    {"a slash and mixed case", "srv.exe /RegServer", kSwitchRegServer},
    {"a dash and small letters", "srv.exe -regserver", kSwitchRegServer},
    {"capitals", "srv.exe /UNREGSERVER", kSwitchUnregServer},
    {"as the system starts a server", "\"C:\\Mrv\\srv.exe\" /Automation -Embedding",
     kSwitchAutomation | kSwitchEmbedding},
    {"anywhere on the line", "srv.exe one two -embedding three", kSwitchEmbedding},
    {"a quoted switch", "srv.exe \"/Automation\"", kSwitchAutomation},
    {"both registration switches", "srv.exe /unregserver /regserver",
     kSwitchRegServer | kSwitchUnregServer},
    {"no lead character", "srv.exe REGSERVER", 0},
    {"a longer word", "srv.exe /RegServers", 0},
    {"a lead character alone", "srv.exe - /", 0},
    {"a program path that looks like a switch", "/RegServer", 0},
    {"a program path with blanks and a switch in it", "\"C:\\a /RegServer\\srv.exe\"", 0},
    {"tabs between arguments", "srv.exe\t/Automation", kSwitchAutomation},
    {"an empty line", "", 0},
};

TEST(ServerSwitches, AreReadAsTheTableSays) {
  for (const SwitchCase& c : kSwitchCases)
    EXPECT_EQ(c.expected, ServerSwitches(c.commandLine)) << c.name;
  // A null command line is read as no switches at all, not as a failure.
  EXPECT_EQ(0u, ServerSwitches(nullptr));
}

// A scratch key standing for the classes root, removed with everything below it.
class ScratchRoot {
 public:
  // The process id keeps parallel test runs apart, and any tree left by an earlier crashed run is
  // deleted before the key is created, so stale values cannot satisfy an assertion.
  ScratchRoot() {
    name_ = L"Software\\mrv-server-test-" + std::to_wstring(GetCurrentProcessId());
    RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
    RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
  }
  // The handle is closed before the tree is removed.
  ~ScratchRoot() {
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, name_.c_str());
  }
  HKEY Key() const { return key_; }
  // The string value, or "<missing>".
  std::wstring Value(const std::wstring& key, const wchar_t* value) const {
    wchar_t data[1024];
    // RegGetValueW takes the buffer size in bytes, not characters.
    DWORD bytes = sizeof data, type = 0;
    if (RegGetValueW(key_, key.c_str(), value, RRF_RT_ANY, &type, data, &bytes) != ERROR_SUCCESS)
      return L"<missing>";
    if (type != REG_SZ) return L"<not a string>";
    return data;
  }
  bool Exists(const std::wstring& key) const {
    HKEY h;
    if (RegOpenKeyExW(key_, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
  }

 private:
  std::wstring name_;
  HKEY key_ = nullptr;
};

const wchar_t kClass[] = L"CLSID\\{717D7D3D-6C25-437B-8AC1-CA41294360DE}";
const wchar_t kLibrary[] = L"{7593BD79-7ECF-4272-A3CF-7A6F3360A55A}";

TEST(ServerKeys, AreWrittenAsClientsFindThem) {
  ScratchRoot root;
  ASSERT_TRUE(WriteServerKeys(root.Key(), L"C:\\Mrv\\mrvairserver.exe", L"The object"));
  std::wstring cls = kClass;
  // Each row names a subkey under the scratch root, a value name (null for the default value) and
  // the text clients read there.
  struct {
    std::wstring key;
    const wchar_t* value;
    std::wstring data;
  } expected[] = {
      {cls, nullptr, L"The object"},
      {cls + L"\\LocalServer32", nullptr, L"C:\\Mrv\\mrvairserver.exe /Automation"},
      {cls + L"\\LocalServer32", L"ThreadingModel", L"Apartment"},
      {L"mrvairserver.MrvAirPlaybackServer", nullptr, L"The object"},
      {L"mrvairserver.MrvAirPlaybackServer\\CLSID", nullptr,
       L"{717D7D3D-6C25-437B-8AC1-CA41294360DE}"},
      {cls + L"\\ProgID", nullptr, L"mrvairserver.MrvAirPlaybackServer"},
      {cls + L"\\Version", nullptr, L"1.0"},
      {cls + L"\\Typelib", nullptr, kLibrary},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(e.data, root.Value(e.key, e.value))
        << std::string(e.key.begin(), e.key.end()) << " " << (e.value ? "named" : "default");
  }
}

// The blank would split the unquoted path into two arguments, so the path is quoted and the switch
// follows the closing quote.
TEST(ServerKeys, QuoteAProgramPathWithABlank) {
  ScratchRoot root;
  ASSERT_TRUE(WriteServerKeys(root.Key(), L"C:\\Program Files\\Mrv\\srv.exe", L"x"));
  EXPECT_EQ(L"\"C:\\Program Files\\Mrv\\srv.exe\" /Automation",
            root.Value(std::wstring(kClass) + L"\\LocalServer32", nullptr));
}

TEST(ServerKeys, NameTheTypeLibraryForMarshalingInEitherWidth) {
  ScratchRoot root;
  ASSERT_TRUE(WriteTypeLibPaths(root.Key(), L"C:\\Mrv\\mrvairserver.exe"));
  // Locale 0 and locale 409 each get both a win32 and a win64 entry, all pointing at the program
  // itself.
  for (const wchar_t* tail : {L"0\\win32", L"0\\win64", L"409\\win32", L"409\\win64"}) {
    std::wstring key = std::wstring(L"TypeLib\\") + kLibrary + L"\\1.0\\" + tail;
    EXPECT_EQ(L"C:\\Mrv\\mrvairserver.exe", root.Value(key, nullptr))
        << std::string(key.begin(), key.end());
  }
}

TEST(ServerKeys, AreDeletedWithEverythingBelowAndDeletingTwiceSucceeds) {
  ScratchRoot root;
  ASSERT_TRUE(WriteServerKeys(root.Key(), L"C:\\srv.exe", L"x"));
  ASSERT_TRUE(root.Exists(std::wstring(kClass) + L"\\LocalServer32"));
  EXPECT_TRUE(DeleteServerKeys(root.Key()));
  EXPECT_FALSE(root.Exists(kClass));
  EXPECT_FALSE(root.Exists(L"mrvairserver.MrvAirPlaybackServer"));
  // Deleting removes only the class's own key, and its sibling, the CLSID parent, stays; the
  // second call finds nothing left and must still report success.
  EXPECT_TRUE(root.Exists(L"CLSID")) << "only the class's own key goes";
  EXPECT_TRUE(DeleteServerKeys(root.Key()));
}

}  // namespace
