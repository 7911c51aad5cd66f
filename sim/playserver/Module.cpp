// The class objects for the two creatable classes, the registration of the classes (in-process,
// ThreadingModel "Both", or as the local server) and of the type libraries carried in the
// resources, and the DLL's entry points.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <string>

#include "sim/playserver/Module.h"
#include "sim/playserver/Movie.h"
#include "sim/playserver/Server.h"

namespace {

using mrvsim::GuidText;
using mrvsim::SetValue;

// Set by DllMain in the DLL or by SetModule; ModulePath, and through it registration and the type
// library loads, use it. While it is null, GetModuleFileNameW gives the process's own executable
// path.
HINSTANCE g_module = nullptr;
// LockServer(TRUE) calls not yet matched by an unlock; FactoryLocks reads it for DllCanUnloadNow.
LONG g_locks = 0;

// Class object that passes creation to a function pointer; both instances are static and live as
// long as the module.
class Factory : public IClassFactory {
 public:
  explicit Factory(HRESULT (*create)(REFIID, void**)) : create_(create) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // Static objects: no count of their own, LockServer keeps the DLL.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Aggregation is refused; otherwise the whole request, including the interface check, goes to
    // the creation function.
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      InterlockedIncrement(&g_locks);
      if (mrvsim::LockHook) mrvsim::LockHook(+1);
    } else {
      // Only a lock that was taken is given back.
      for (LONG n = g_locks; n > 0;) {
        // Decrements only if the count is still n; if another thread changed it, the loop retries
        // with the value seen. Example: n = 1, another unlock reaches 0 first, seen = 0, the loop
        // ends and the hook is not called. At 0 nothing is decremented, so unmatched unlocks never
        // make the count negative.
        LONG seen = InterlockedCompareExchange(&g_locks, n - 1, n);
        if (seen == n) {
          if (mrvsim::LockHook) mrvsim::LockHook(-1);
          break;
        }
        n = seen;
      }
    }
    return S_OK;
  }

 private:
  HRESULT (*create_)(REFIID, void**);
};

Factory g_serverFactory(mrvsim::CreateServer);
Factory g_movieFactory(mrvsim::CreateMovie);

struct ClassEntry {
  const CLSID* clsid;
  const wchar_t* name;
  const wchar_t* progId;
};

const ClassEntry kClasses[] = {
    {&CLSID_MrvPlayServer, L"MrvPlayServer Class", L"Mrvplayserverlib.MrvPlayServer"},
    {&CLSID_MrvPlayMovie, L"MrvPlayMovie Class", L"Mrvplayserverlib.MrvPlayMovie"},
};

// The resource index selects the type library: 1 the Play Server's, 2 the play service's.
HRESULT RegisterLibrary(int index, bool add) {
  // Resource 1 is loaded from the plain module path; any other resource is named by appending a
  // backslash and its number, e.g. "path\2".
  std::wstring path = mrvsim::ModulePath();
  if (index != 1) path += L"\\" + std::to_wstring(index);
  ITypeLib* lib = nullptr;
  // When adding, REGKIND_REGISTER loads and registers in one call; when removing, the library is
  // loaded only to read its GUID, version, locale and platform.
  HRESULT hr = LoadTypeLibEx(path.c_str(), add ? REGKIND_REGISTER : REGKIND_NONE, &lib);
  if (FAILED(hr)) return hr;
  if (!add) {
    TLIBATTR* attr = nullptr;
    hr = lib->GetLibAttr(&attr);
    if (SUCCEEDED(hr)) {
      UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid,
                        attr->syskind);
      lib->ReleaseTLibAttr(attr);
    }
  }
  lib->Release();
  // When removing, the result is GetLibAttr's; UnRegisterTypeLib's own result is not returned.
  return hr;
}

}  // namespace

namespace mrvsim {

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40];
  // 40 wide characters hold the 38-character braced form plus its terminator.
  StringFromGUID2(guid, text, 40);
  return text;
}

bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY h;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  // The byte count includes the terminating null, as REG_SZ data needs; a null name sets the key's
  // default value.
  LONG r = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
  return r == ERROR_SUCCESS;
}

void (*LockHook)(int change) = nullptr;

void SetModule(HINSTANCE module) { g_module = module; }

std::wstring ModulePath() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(g_module, path, MAX_PATH);
  // Empty when the call fails or the path fills the buffer, since n == MAX_PATH means it may be
  // cut off.
  return n > 0 && n < MAX_PATH ? std::wstring(path, n) : std::wstring();
}

IClassFactory* ServerClassFactory() { return &g_serverFactory; }
IClassFactory* MovieClassFactory() { return &g_movieFactory; }
// Compare-exchange with 0 and 0 reads the count atomically without changing it.
LONG FactoryLocks() { return InterlockedCompareExchange(&g_locks, 0, 0); }

HRESULT RegisterClasses(bool local, const std::wstring& proxyDll) {
  std::wstring path = ModulePath();
  std::wstring lib = GuidText(LIBID_Mrvplayserverlib);
  for (const ClassEntry& c : kClasses) {
    std::wstring key = L"CLSID\\" + GuidText(*c.clsid);
    // The other kind's server key is deleted first, so a class ends up registered in-process or
    // local, not both.
    RegDeleteTreeW(HKEY_CLASSES_ROOT,
                   (key + (local ? L"\\InprocServer32" : L"\\LocalServer32")).c_str());
    bool ok = SetValue(key, nullptr, c.name);
    if (local) {
      // The path is quoted so that one containing spaces still parses as one command.
      ok = ok && SetValue(key + L"\\LocalServer32", nullptr, L"\"" + path + L"\"");
    } else {
      ok = ok && SetValue(key + L"\\InprocServer32", nullptr, path) &&
           SetValue(key + L"\\InprocServer32", L"ThreadingModel", L"Both");
    }
    ok = ok && SetValue(key + L"\\ProgID", nullptr, c.progId) &&
         SetValue(key + L"\\TypeLib", nullptr, lib) &&
         SetValue(key + L"\\Version", nullptr, L"1.0") && SetValue(c.progId, nullptr, c.name) &&
         SetValue(std::wstring(c.progId) + L"\\CLSID", nullptr, GuidText(*c.clsid));
    // Stops at the first failed value; keys already written for earlier classes remain.
    if (!ok) return SELFREG_E_CLASS;
  }
  // Both type libraries must register before the proxy and stub are registered; either failing
  // gives SELFREG_E_TYPELIB.
  HRESULT hr = RegisterLibrary(1, true);
  if (SUCCEEDED(hr)) hr = RegisterLibrary(2, true);
  if (FAILED(hr)) return SELFREG_E_TYPELIB;
  return RegisterProxyStub(proxyDll);
}

HRESULT UnregisterClasses(bool local) {
  for (const ClassEntry& c : kClasses) {
    std::wstring key = L"CLSID\\" + GuidText(*c.clsid);
    // Only the server key of the given kind goes; ProgIDs, the other keys under the CLSID and the
    // type libraries stay. Always S_OK.
    RegDeleteTreeW(HKEY_CLASSES_ROOT,
                   (key + (local ? L"\\LocalServer32" : L"\\InprocServer32")).c_str());
  }
  return S_OK;
}

HRESULT LibraryTypeInfo(REFIID iid, ITypeInfo** info) {
  // Loaded once and kept for the process; the lock makes racing first calls load it once, and a
  // failed load leaves it null so the next call tries again.
  static ITypeLib* lib = nullptr;
  std::lock_guard<std::recursive_mutex> guard(ServerLock());
  if (!lib) {
    HRESULT hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &lib);
    if (FAILED(hr)) {
      lib = nullptr;
      return hr;
    }
  }
  return lib->GetTypeInfoOfGuid(iid, info);
}

}  // namespace mrvsim

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid == CLSID_MrvPlayServer) return g_serverFactory.QueryInterface(iid, out);
  if (clsid == CLSID_MrvPlayMovie) return g_movieFactory.QueryInterface(iid, out);
  // Any other CLSID is passed on to the proxy and stub class objects.
  return mrvsim::ProxyGetClassObject(clsid, iid, out);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  // Unloading is allowed only when no Counted object is alive, no LockServer lock is held and no
  // proxy is in use.
  bool idle = mrvsim::LiveObjects() == 0 && mrvsim::FactoryLocks() == 0 && !mrvsim::ProxyInUse();
  return idle ? S_OK : S_FALSE;
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
  return mrvsim::RegisterClasses(false, mrvsim::ModulePath());
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
  for (const ClassEntry& c : kClasses) {
    // Unlike UnregisterClasses, this removes the whole CLSID key and the ProgID key, then both
    // type libraries and the proxy and stub; failures are ignored and S_OK is returned.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(*c.clsid)).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, c.progId);
  }
  RegisterLibrary(1, false);
  RegisterLibrary(2, false);
  mrvsim::UnregisterProxyStub();
  return S_OK;
}

}  // extern "C"
