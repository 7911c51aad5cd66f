/* Included first by the widl-made proxy: the OLE declarations that the lean Windows headers leave
   out, and the IUnknown proxies of rpcrt4 that mingw's C headers do not declare. */
#pragma once
#include <ole2.h>

HRESULT STDMETHODCALLTYPE IUnknown_QueryInterface_Proxy(IUnknown* This, REFIID riid, void** out);
ULONG STDMETHODCALLTYPE IUnknown_AddRef_Proxy(IUnknown* This);
ULONG STDMETHODCALLTYPE IUnknown_Release_Proxy(IUnknown* This);
