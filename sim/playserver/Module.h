// What the DLL and the local server share: the module whose resources carry the type libraries,
// the two class objects, and the registration of the classes either way.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>

namespace mrvsim {

// The DLL or the exe whose path is registered and whose resources hold TYPELIB 1 and 2.
void SetModule(HINSTANCE module);
std::wstring ModulePath();

// A GUID in braces, and one registry value under HKEY_CLASSES_ROOT (the key made when missing).
std::wstring GuidText(REFGUID guid);
bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value);

IClassFactory* ServerClassFactory();
IClassFactory* MovieClassFactory();
// The class objects' LockServer count.
LONG FactoryLocks();
// Called with +1 and -1 by LockServer; null in the DLL.
extern void (*LockHook)(int change);

// Registers MrvPlayServer and MrvPlayMovie with their ProgIDs, both type libraries of this module
// and the play service's proxy and stub (in proxyDll): in-process (this module, ThreadingModel
// "Both") or as the local server (this module's path, "LocalServer32"); the other kind's key is
// removed, so the classes are one or the other.
HRESULT RegisterClasses(bool local, const std::wstring& proxyDll);
// Removes the classes' registration of the given kind (the type libraries stay with the other).
HRESULT UnregisterClasses(bool local);

// The proxy and stub of the play service's IUnknown interfaces (IMrvPlay, IMrvFifo), made by widl
// from their definitions: class objects through NdrDllGetClassObject, and the count that keeps
// the DLL while a proxy lives.
HRESULT ProxyGetClassObject(REFCLSID clsid, REFIID iid, void** out);
bool ProxyInUse();
HRESULT RegisterProxyStub(const std::wstring& dllPath);
void UnregisterProxyStub();

}  // namespace mrvsim
