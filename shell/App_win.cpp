// The application object's system calls on Windows: the program's name, its version resource
// and the registry under the current user.
#include <windows.h>

#include "shell/App.h"
#include "shell/Messages.h"

// Tries buffers of MAX_PATH, then double that, up to 32768 characters. GetModuleFileNameA returns
// the whole buffer size when it had to cut the name, so only a count below size is a whole name.
// Zero is a failure, and a name longer than the largest buffer gives an empty view. The result is
// a temporary copy.
aStrd ExecutableName() {
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    aString name(static_cast<int32_t>(size), 1);
    DWORD n = GetModuleFileNameA(nullptr, name.data, size);
    if (n == 0) return aStrd();
    if (n < size) return TempCopy(aStrd(name.data, static_cast<int32_t>(n)));
  }
  return aStrd();
}

namespace {

// A string of the version information, kept for the process; empty when missing.
aStrd VersionString(void* data, aStrd prefix, const char* name) {
  // The query is the prefix built by ReadVersionInfo, "\StringFileInfo\" plus the first
  // translation and a backslash, followed by name.
  aString query(80, 80);
  query.Append(prefix);
  query.Append(name);
  char* value = nullptr;
  UINT length = 0;
  // A call that succeeds with a null pointer also counts as missing.
  if (!VerQueryValueA(data, query.CStr(), reinterpret_cast<void**>(&value), &length) || !value)
    return aStrd();
  // The length counts characters with the NUL on some systems and without on others.
  int32_t n = 0;
  while (n < static_cast<int32_t>(length) && value[n]) n++;
  // The text is kept by the translation table, so the view outlives the version data that
  // ReadVersionInfo frees after reading.
  return TransTable().KeepText(aStrd(value, n));
}

}  // namespace

bool ReadVersionInfo(aStrd path, aVersionInfo* info) {
  *info = aVersionInfo();
  aString name(80, 80);
  name.Assign(path);
  DWORD handle = 0;
  // A size of zero means the file has no version resource or cannot be read, and nothing is
  // allocated.
  DWORD size = GetFileVersionInfoSizeA(name.CStr(), &handle);
  if (size == 0) return false;
  // With nothrow, a failed allocation gives false instead of throwing.
  char* data = new (std::nothrow) char[size];
  if (!data) return false;
  bool ok = GetFileVersionInfoA(name.CStr(), 0, size, data);
  WORD* pair = nullptr;
  UINT length = 0;
  // The translation entry is an array of 16-bit pairs, language then code page. length counts
  // bytes, so at least 4 bytes means one whole pair. Only the first pair is used.
  if (ok &&
      VerQueryValueA(data, "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pair),
                     &length) &&
      pair && length >= 4) {
    aString prefix(80, 80);
    prefix.Append("\\StringFileInfo\\");
    // The language and code page, written as hex, name the string block that is queried.
    prefix.Append(HexText(pair[0], -4));
    prefix.Append(HexText(pair[1], -4));
    prefix.Append('\\');
    info->description = VersionString(data, prefix.View(), "FileDescription");
    info->fileVersion = VersionString(data, prefix.View(), "FileVersion");
    info->company = VersionString(data, prefix.View(), "CompanyName");
    info->copyright = VersionString(data, prefix.View(), "LegalCopyright");
    info->comments = VersionString(data, prefix.View(), "Comments");
    info->rootKey = VersionString(data, prefix.View(), "RootKey");
  } else {
    // A resource with no usable translation entry gives false, and every field of info stays
    // empty.
    ok = false;
  }
  // Every string is already kept by the translation table, so the buffer can go.
  delete[] data;
  return ok;
}

// This is the predefined hive handle; RegistryCloseKey never closes it.
void* RegistryCurrentUser() { return HKEY_CURRENT_USER; }

void* RegistryOpenKey(void* parent, aStrd name) {
  aString sub(80, 80);
  sub.Assign(name);
  HKEY key = nullptr;
  // RegCreateKeyExA opens the key if it exists and creates it otherwise. This is why loading also
  // creates keys.
  if (RegCreateKeyExA(static_cast<HKEY>(parent), sub.CStr(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

void RegistryCloseKey(void* key) {
  // A null key from a failed open is skipped too.
  if (key && key != HKEY_CURRENT_USER) RegCloseKey(static_cast<HKEY>(key));
}

bool RegistryReadText(void* key, aStrd name, aStringMaker* text) {
  aString valueName(80, 80);
  valueName.Assign(name);
  DWORD type = 0, size = 0;
  // For an empty name this addresses the key's default value, as the header states.
  const char* n = valueName.CStrOrNull();
  // The first query asks only for the type and size. A text of kMaxSettingText bytes needs one
  // more byte for its NUL, so 4097 bytes passes and 4098 fails.
  if (RegQueryValueExA(static_cast<HKEY>(key), n, nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ || size > static_cast<DWORD>(kMaxSettingText) + 1)
    return false;
  // One byte beyond the reported size stays free, so the buffer holds a zero after the data even
  // when the stored string has no NUL.
  aString buffer(static_cast<int32_t>(size) + 1, 1);
  DWORD got = size;
  // The value can change between the two queries. A different type, or a size larger than the one
  // first reported, is rejected.
  if (RegQueryValueExA(static_cast<HKEY>(key), n, nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer.data), &got) != ERROR_SUCCESS ||
      type != REG_SZ || got > size)
    return false;
  // The text is cut at the first NUL or at got bytes, whichever comes first, because a stored
  // length may include the terminator or not.
  int32_t length = 0;
  while (length < static_cast<int32_t>(got) && buffer.data[length]) length++;
  text->Assign(aStrd(buffer.data, length));
  return true;
}

bool RegistryWriteText(void* key, aStrd name, aStrd text) {
  aString valueName(80, 80);
  valueName.Assign(name);
  aString data(text.length + 1, 1);
  data.Assign(text);
  // The length given includes the NUL, so "100" is written as 4 bytes.
  return RegSetValueExA(static_cast<HKEY>(key), valueName.CStrOrNull(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(data.CStr()),
                        static_cast<DWORD>(text.length + 1)) == ERROR_SUCCESS;
}
