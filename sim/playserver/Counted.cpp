// The shared frame of the simulated Play Server's objects: counting, names, the lock.
#include "sim/playserver/Counted.h"

#include <map>

namespace mrvsim {

const IID kSelf = {0x5a0c8d2e, 0x41b7, 0x4f0e, {0x9d, 0x63, 0x2b, 0x8e, 0x71, 0x0a, 0xc4, 0x19}};

namespace {

LONG g_objects = 0;

}  // namespace

std::string NameOf(IUnknown* p) {
  if (!p) return "null";
  void* self = nullptr;
  if (FAILED(p->QueryInterface(kSelf, &self))) return "foreign";
  return static_cast<Counted*>(self)->Name();
}

HRESULT ReadFailure(MediaRead r) {
  return r == MediaRead::missing ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : E_FAIL;
}

double SimClock() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::recursive_mutex& ServerLock() {
  static std::recursive_mutex lock;
  return lock;
}

void (*ObjectCountHook)(int change) = nullptr;

LONG LiveObjects() { return InterlockedCompareExchange(&g_objects, 0, 0); }

Counted::Counted(const char* kind) {
  static std::map<std::string, int> counters;
  std::lock_guard<std::recursive_mutex> guard(ServerLock());
  name_ = kind + std::to_string(++counters[kind]);
  InterlockedIncrement(&g_objects);
  if (ObjectCountHook) ObjectCountHook(+1);
}

Counted::~Counted() {
  if (marshaler_) marshaler_->Release();
  InterlockedDecrement(&g_objects);
  if (ObjectCountHook) ObjectCountHook(-1);
}

IUnknown* Counted::Marshaler(IUnknown* outer) {
  // A movie stays free-threaded: the worker makes it in its own apartment and hands it to a clip
  // of another, which needs the movie object itself, not a proxy.
  if (CurrentSettings()->Text("threading", "both") == "apartment" &&
      name_.compare(0, 5, "movie") != 0)
    return nullptr;
  std::lock_guard<std::recursive_mutex> guard(ServerLock());
  if (!marshaler_ && FAILED(CoCreateFreeThreadedMarshaler(outer, &marshaler_)))
    marshaler_ = nullptr;
  return marshaler_;
}

ULONG Counted::Add() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG Counted::Drop() {
  LONG n = InterlockedDecrement(&refs_);
  if (n == 0) {
    // The journal shows what the client let go, so tests can find leaked objects.
    JournalLine("ps", name_, "Destroy").Hresult(S_OK).Write();
    std::lock_guard<std::recursive_mutex> guard(ServerLock());
    delete this;
  }
  return static_cast<ULONG>(n);
}

bool CreationFails(const char* op, void** out, HRESULT* hr) {
  CallRules rules = CurrentSettings()->ForCall(op, std::vector<std::string>());
  if (rules.delayMs > 0) Sleep(static_cast<DWORD>(rules.delayMs));
  if (!rules.fails) return false;
  if (out) *out = nullptr;
  *hr = static_cast<HRESULT>(rules.failure);
  JournalLine("ps", "-", op).Hresult(*hr).Write();
  return true;
}

}  // namespace mrvsim
