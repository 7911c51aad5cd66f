// The server's lock count, its class factory and the class object's registration.
#include "server/ServerModule.h"

#include <new>

#include "server/Mrvairserv_impl.h"

namespace {

DWORD mainThreadId = 0;
bool endOnLast = false;
LONG locks = 0;
// The part of locks that clients took through LockServer(TRUE): an unlock without a lock of its
// own must not take one of an object's, or the process would end under a live client.
LONG clientLocks = 0;
DWORD registration = 0;

bool TakeClientLock() {
  for (LONG n = clientLocks; n > 0;) {
    LONG seen = InterlockedCompareExchange(&clientLocks, n - 1, n);
    if (seen == n) return true;
    n = seen;
  }
  return false;
}

// The process's one class object. Its own references do not count in the lock: the registration
// holds one for as long as it lasts, which must not keep the process alive.
class aServerFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // An aggregating object may only ask for the inner object's own IUnknown.
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    TMrvAirPlaybackServerImpl* object = new (std::nothrow) TMrvAirPlaybackServerImpl(outer);
    if (!object) return E_OUTOFMEMORY;
    IUnknown* identity = object->NonDelegating();
    HRESULT hr = identity->QueryInterface(riid, out);
    identity->Release();  // the object now lives by what the caller got, or goes
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      InterlockedIncrement(&clientLocks);
      ServerLock();
    } else if (TakeClientLock()) {
      ServerUnlock();
    }
    return S_OK;
  }
};

aServerFactory factory;

}  // namespace

void InitServerModule(DWORD mainThread, bool endOnLastRelease) {
  mainThreadId = mainThread;
  endOnLast = endOnLastRelease;
}

void ServerLock() { InterlockedIncrement(&locks); }

void ServerUnlock() {
  if (InterlockedDecrement(&locks) == 0 && endOnLast && mainThreadId)
    PostThreadMessageA(mainThreadId, WM_QUIT, 0, 0);
}

long ServerLockCount() { return InterlockedCompareExchange(&locks, 0, 0); }

HRESULT RegisterServerClassObject() {
  if (registration) return S_OK;
  return CoRegisterClassObject(CLSID_MrvAirPlaybackServer, &factory, CLSCTX_LOCAL_SERVER,
                               REGCLS_MULTIPLEUSE, &registration);
}

void RevokeServerClassObject() {
  if (!registration) return;
  CoRevokeClassObject(registration);
  registration = 0;
}

IClassFactory* ServerClassFactory() { return &factory; }
