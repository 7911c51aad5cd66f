/* The NDR class object of the play service's proxy and stub, in C as rpcproxy.h wants it. */
#include <windows.h>
#include <rpcproxy.h>

#include "board/Mrvdhsrvlib.h"

extern const ExtendedProxyFileInfo Mrvdhsrvlib_ProxyFileInfo;

static const ProxyFileInfo* proxyFiles[] = {(const ProxyFileInfo*)&Mrvdhsrvlib_ProxyFileInfo, NULL};
static CStdPSFactoryBuffer factoryBuffer;

HRESULT MrvsimProxyGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  /* The proxy class is named after the first interface, as the NDR convention has it. */
  static CLSID proxyClsid;
  proxyClsid = IID_IMrvPlay;
  return NdrDllGetClassObject(clsid, iid, out, proxyFiles, &proxyClsid, &factoryBuffer);
}

int MrvsimProxyInUse(void) { return factoryBuffer.RefCount != 0; }

/* The stubs' Release, which the NDR convention leaves to the module that owns the factory. */
ULONG STDMETHODCALLTYPE CStdStubBuffer_Release(IRpcStubBuffer* This) {
  return NdrCStdStubBuffer_Release(This, (IPSFactoryBuffer*)&factoryBuffer);
}
