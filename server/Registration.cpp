// The server's switches, its registry keys under the classes root, and its type library.
#include "server/Registration.h"

#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <new>

#include "server/Mrvairserver_tlb.h"

// Names the key under the classes root that points to the class identifier, and is the value
// written under the class's ProgID key.
const wchar_t kServerProgId[] = L"mrvairserver.MrvAirPlaybackServer";

namespace {

// Each name's index is the bit ServerSwitches sets for it: /Automation, at index 2, sets 1u << 2 =
// 4.
const char* const kSwitchNames[] = {"REGSERVER", "UNREGSERVER", "AUTOMATION", "EMBEDDING"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only a is upper-cased, so b must already be upper case, as every switch name is; the lengths
// must also match, so "regserverx" never matches REGSERVER.
bool SameNoCase(const char* a, size_t n, const char* b) {
  if (std::strlen(b) != n) return false;
  for (size_t i = 0; i < n; i++) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// "{...}" in upper case, as the registry holds identifiers.
void GuidText(REFGUID id, wchar_t* out, size_t size) {
  std::swprintf(out, size, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
}

// One string value; a null name is the key's default value.
bool SetValue(HKEY root, const wchar_t* key, const wchar_t* name, const wchar_t* data) {
  HKEY h;
  if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) !=
      ERROR_SUCCESS)
    return false;
  // REG_SZ takes its size in bytes, counting the terminating NUL: "1.0" is 4 characters, or 8
  // bytes.
  DWORD bytes = static_cast<DWORD>((std::wcslen(data) + 1) * sizeof(wchar_t));
  LONG rc = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), bytes);
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

// RegDeleteTreeW empties the key but leaves it, so RegDeleteKeyW removes the key itself. A key
// that is already missing counts as deleted, so unregistering twice still succeeds.
bool DeleteTree(HKEY root, const wchar_t* key) {
  LONG rc = RegDeleteTreeW(root, key);
  if (rc == ERROR_SUCCESS) rc = RegDeleteKeyW(root, key);
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

}  // namespace

// The first argument, the program's own name, is never a switch. For `"C:\My Dir\srv.exe"
// /automation -Embedding` the answer is 4 | 8 = 12.
uint32_t ServerSwitches(const char* commandLine) {
  uint32_t found = 0;
  const char* p = commandLine ? commandLine : "";
  char arg[64];
  for (bool program = true;; program = false) {
    while (IsBlank(*p)) p++;
    if (!*p) break;
    // One argument: quotes group and are dropped; only a short one can be a switch.
    size_t n = 0;
    bool quoted = false, tooLong = false;
    // A quote toggles grouping wherever it stands, so -"REG"SERVER reads as -REGSERVER. arg keeps
    // at most 63 characters; anything longer is marked too long and skipped.
    for (; *p && (quoted || !IsBlank(*p)); p++) {
      if (*p == '"') {
        quoted = !quoted;
      } else if (n + 1 < sizeof arg) {
        arg[n++] = *p;
      } else {
        tooLong = true;
      }
    }
    // arg is not NUL-terminated, so the comparison is given its length; a lone "-" or "/" is
    // rejected by n < 2.
    if (program || tooLong || n < 2 || (arg[0] != '-' && arg[0] != '/')) continue;
    for (size_t s = 0; s < sizeof kSwitchNames / sizeof kSwitchNames[0]; s++) {
      if (SameNoCase(arg + 1, n - 1, kSwitchNames[s])) found |= 1u << s;
    }
  }
  return found;
}

bool WriteServerKeys(HKEY root, const wchar_t* programPath, const wchar_t* description) {
  wchar_t clsid[40], libid[40];
  GuidText(CLSID_MrvAirPlaybackServer, clsid, 40);
  GuidText(LIBID_mrvairserver, libid, 40);
  wchar_t key[128];
  auto Sub = [&](const wchar_t* tail) {
    std::swprintf(key, 128, L"CLSID\\%ls%ls", clsid, tail);
    return key;
  };
  // The program path is unbounded: the command is built on the heap.
  size_t length = std::wcslen(programPath);
  // The 20 extra characters hold two quotes, " /Automation" (12) and the NUL, which is 15 in all.
  wchar_t* command = new (std::nothrow) wchar_t[length + 20];
  if (!command) return false;
  // A path with a blank is quoted, so the whole path is read as the program to launch.
  bool blank = std::wcschr(programPath, L' ') != nullptr;
  std::swprintf(command, length + 20, blank ? L"\"%ls\" /Automation" : L"%ls /Automation",
                programPath);
  wchar_t progIdClsid[80];
  std::swprintf(progIdClsid, 80, L"%ls\\CLSID", kServerProgId);
  // The && chain stops at the first failed write, and the keys after it are left unwritten.
  bool ok = SetValue(root, Sub(L""), nullptr, description) &&
            SetValue(root, Sub(L"\\LocalServer32"), nullptr, command) &&
            SetValue(root, Sub(L"\\LocalServer32"), L"ThreadingModel", L"Apartment") &&
            SetValue(root, kServerProgId, nullptr, description) &&
            SetValue(root, progIdClsid, nullptr, clsid) &&
            SetValue(root, Sub(L"\\ProgID"), nullptr, kServerProgId) &&
            SetValue(root, Sub(L"\\Version"), nullptr, L"1.0") &&
            SetValue(root, Sub(L"\\Typelib"), nullptr, libid);
  delete[] command;
  return ok;
}

bool DeleteServerKeys(HKEY root) {
  wchar_t clsid[40], key[64];
  GuidText(CLSID_MrvAirPlaybackServer, clsid, 40);
  std::swprintf(key, 64, L"CLSID\\%ls", clsid);
  bool classGone = DeleteTree(root, key);
  bool progIdGone = DeleteTree(root, kServerProgId);
  return classGone && progIdGone;
}

bool WriteTypeLibPaths(HKEY root, const wchar_t* programPath) {
  wchar_t libid[40], key[96];
  GuidText(LIBID_mrvairserver, libid, 40);
  bool ok = true;
  for (const wchar_t* locale : {L"0", L"409"}) {
    for (const wchar_t* width : {L"win32", L"win64"}) {
      std::swprintf(key, 96, L"TypeLib\\%ls\\1.0\\%ls\\%ls", libid, locale, width);
      // SetValue comes first, so each of the four paths (locales 0 and 409, 32 and 64 bit) is
      // written even after one has failed.
      ok = SetValue(root, key, nullptr, programPath) && ok;
    }
  }
  return ok;
}

const wchar_t* ProgramFileName() {
  static wchar_t* name = nullptr;
  if (name) return name;
  // GetModuleFileNameW answers size when it truncates, so only n < size means the whole name fit.
  // The buffer doubles from MAX_PATH up to 32768 and, once it fits, is kept for the process. Empty
  // text is answered when every size fails.
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    wchar_t* buffer = new (std::nothrow) wchar_t[size];
    if (!buffer) break;
    DWORD n = GetModuleFileNameW(nullptr, buffer, size);
    if (n > 0 && n < size) {
      name = buffer;
      return name;
    }
    delete[] buffer;
    if (n == 0) break;
  }
  return L"";
}

ITypeLib* LoadServerTypeLib() {
  ITypeLib* lib = nullptr;
  // REGKIND_NONE only loads the library; RegisterServer registers it itself.
  if (FAILED(LoadTypeLibEx(ProgramFileName(), REGKIND_NONE, &lib))) return nullptr;
  return lib;
}

bool RegisterServer() {
  ITypeLib* lib = LoadServerTypeLib();
  if (!lib) return false;
  bool ok = false;
  ITypeInfo* coclass = nullptr;
  BSTR description = nullptr;
  if (SUCCEEDED(lib->GetTypeInfoOfGuid(CLSID_MrvAirPlaybackServer, &coclass)) &&
      SUCCEEDED(coclass->GetDocumentation(MEMBERID_NIL, nullptr, &description, nullptr, nullptr))) {
    ok = WriteServerKeys(HKEY_CLASSES_ROOT, ProgramFileName(), description ? description : L"");
  }
  SysFreeString(description);
  if (coclass) coclass->Release();
  // The type library is registered even when a key failed: it is what marshals the interface.
  wchar_t* path = const_cast<wchar_t*>(ProgramFileName());
  // The type library is registered even when ok is already false.
  ok = SUCCEEDED(RegisterTypeLib(lib, path, nullptr)) && ok;
  ok = WriteTypeLibPaths(HKEY_CLASSES_ROOT, path) && ok;
  lib->Release();
  return ok;
}

// Only the class and ProgID keys are removed; the type library's registration stays.
bool UnregisterServer() { return DeleteServerKeys(HKEY_CLASSES_ROOT); }
