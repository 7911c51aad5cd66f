// The play service's proxy and stub: the widl-made tables behind the standard NDR class object,
// registered under the interfaces so that another process's FIFO can be called.
#include <windows.h>

#include <string>

#include "board/Mrvdhsrvlib.h"
#include "sim/playserver/Module.h"

extern "C" {
HRESULT MrvsimProxyGetClassObject(REFCLSID clsid, REFIID iid, void** out);
int MrvsimProxyInUse(void);
}

namespace {

// The proxy class is named after the first interface, as the NDR convention has it.
const CLSID& proxyClsid = IID_IMrvPlay;

using mrvsim::GuidText;
using mrvsim::SetValue;

const struct {
  const IID* iid;
  const wchar_t* name;
} kInterfaces[] = {{&IID_IMrvPlay, L"IMrvPlay"}, {&IID_IMrvFifo, L"IMrvFifo"}};

}  // namespace

namespace mrvsim {

HRESULT ProxyGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return MrvsimProxyGetClassObject(clsid, iid, out);
}

bool ProxyInUse() { return MrvsimProxyInUse() != 0; }

HRESULT RegisterProxyStub(const std::wstring& dllPath) {
  std::wstring clsid = GuidText(proxyClsid);
  bool ok = SetValue(L"CLSID\\" + clsid, nullptr, L"PSFactoryBuffer") &&
            SetValue(L"CLSID\\" + clsid + L"\\InprocServer32", nullptr, dllPath) &&
            SetValue(L"CLSID\\" + clsid + L"\\InprocServer32", L"ThreadingModel", L"Both");
  for (const auto& i : kInterfaces) {
    std::wstring key = L"Interface\\" + GuidText(*i.iid);
    ok = ok && SetValue(key, nullptr, i.name) &&
         SetValue(key + L"\\ProxyStubClsid32", nullptr, clsid) &&
         SetValue(key + L"\\NumMethods", nullptr, i.iid == &IID_IMrvPlay ? L"4" : L"16");
  }
  return ok ? S_OK : E_ACCESSDENIED;
}

void UnregisterProxyStub() {
  for (const auto& i : kInterfaces)
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"Interface\\" + GuidText(*i.iid)).c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(proxyClsid)).c_str());
}

}  // namespace mrvsim
