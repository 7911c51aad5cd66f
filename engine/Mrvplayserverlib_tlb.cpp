// Creation of the Play Server's creatable objects, with the apartment each creating thread needs.
#include "engine/Mrvplayserverlib_tlb.h"

#include <objbase.h>

namespace {

// Per thread: 1 entered by us, 2 found entered already (nothing to leave).
thread_local int apartment = 0;

template <class T>
HRESULT Create(REFCLSID clsid, REFIID iid, T** out) {
  *out = nullptr;
  EnterPlayServerApartment();
  void* object = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                                iid, &object);
  // Servers that know no remote activation answer E_INVALIDARG to a context set that names it.
  if (hr == E_INVALIDARG) {
    object = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, iid, &object);
  }
  if (hr != S_OK || !object) {
    if (object) static_cast<IUnknown*>(object)->Release();
    return hr == S_OK ? E_NOINTERFACE : hr;
  }
  *out = static_cast<T*>(object);
  return S_OK;
}

}  // namespace

bool EnterPlayServerApartment() {
  if (apartment) return false;
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (hr == S_OK) {
    apartment = 1;
    return true;
  }
  // S_FALSE: already in a single-threaded apartment, whose count we took and give back at once;
  // RPC_E_CHANGED_MODE: already in the multi-threaded one, which serves as well.
  if (hr == S_FALSE) CoUninitialize();
  apartment = 2;
  return false;
}

void LeavePlayServerApartment() {
  if (apartment == 1) CoUninitialize();
  apartment = 0;
}

HRESULT CreatePlayServer(IMrvPlayServer** server) {
  return Create(CLSID_MrvPlayServer, IID_IMrvPlayServer, server);
}

HRESULT CreatePlayMovie(IMrvPlayMovie** movie) {
  return Create(CLSID_MrvPlayMovie, IID_IMrvPlayMovie, movie);
}
