// What every simulated Play Server object shares: its reference count and journal name, the
// dispatch half of its dual interface, and the frame of one operation (the process-wide lock, the
// settings, the journal line, an injected failure). One lock guards all objects: the engine's
// worker thread calls objects that the main thread created, without marshalling.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "sim/common/JournalWriter.h"
#include "sim/common/SimConfig.h"
#include "sim/playserver/Media.h"

namespace mrvsim {

std::recursive_mutex& ServerLock();
// Seconds on a steady clock: the time that playing timelines and FIFOs run on.
double SimClock();
LONG LiveObjects();
// Called with +1 when an object is made and -1 when one is destroyed; null in the DLL. The local
// server counts its objects in COM's server process count through it, to end with the last.
extern void (*ObjectCountHook)(int change);
HRESULT LibraryTypeInfo(REFIID iid, ITypeInfo** info);

// Every object counts its references and gives its journal name.
class Counted {
 public:
  explicit Counted(const char* kind);
  virtual ~Counted();
  ULONG Add();
  ULONG Drop();
  const std::string& Name() const { return name_; }
  // The free-threaded marshaler aggregated with outer (the object's IUnknown), made on first
  // use: internally locked objects need no proxy in another apartment of the process. Null
  // when the setting "threading = apartment" asks for apartment objects (movies excepted).
  IUnknown* Marshaler(IUnknown* outer);

 private:
  LONG refs_ = 1;
  std::string name_;
  IUnknown* marshaler_ = nullptr;
};

// IDispatch of a dual interface, answered from the type library in the module's resources.
template <class I, const IID& Iid>
class Dispatch : public I {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    return index == 0 ? LibraryTypeInfo(Iid, info) : DISP_E_BADINDEX;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    ITypeInfo* info = nullptr;
    HRESULT hr = LibraryTypeInfo(Iid, &info);
    if (FAILED(hr)) return hr;
    hr = DispGetIDsOfNames(info, names, count, ids);
    info->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argError) override {
    ITypeInfo* info = nullptr;
    HRESULT hr = LibraryTypeInfo(Iid, &info);
    if (FAILED(hr)) return hr;
    hr = info->Invoke(static_cast<I*>(this), id, flags, params, result, excep, argError);
    info->Release();
    return hr;
  }
};

#define MRVSIM_COUNTED                                        \
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); } \
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

// Our own objects answer kSelf with their C++ object (no reference taken), so that a clip can
// tell its own movies from foreign pointers.
extern const IID kSelf;

// Our own object behind p, or null for null, a foreign object or another class.
template <class T>
T* Self(IUnknown* p) {
  void* self = nullptr;
  if (!p || FAILED(p->QueryInterface(kSelf, &self))) return nullptr;
  return dynamic_cast<T*>(static_cast<Counted*>(self));
}

// The journal name of p: an object's name, "null" or "foreign".
std::string NameOf(IUnknown* p);

// One operation: the settings, the journal line, the rules that hit the call and the lock.
class Call {
 public:
  Call(const Counted* object, const char* op)
      : settings_(CurrentSettings()), line_("ps", object->Name(), op), op_(op) {}
  JournalLine& Line() { return line_; }
  const Settings& Config() const { return *settings_; }
  // Called once the in arguments are journalled, before the work: waits out "delay." without
  // the lock (other threads' calls go on meanwhile), takes the lock, and answers true with *hr
  // when "fail." says the call fails without working.
  bool Injected(HRESULT* hr) {
    rules_ = settings_->ForCall(op_, line_.Arguments());
    if (rules_.delayMs > 0) Sleep(static_cast<DWORD>(rules_.delayMs));
    guard_.lock();
    if (!rules_.fails) return false;
    *hr = static_cast<HRESULT>(rules_.failure);
    return true;
  }
  // Journals and answers hr, or the result that "result." puts in its place (out values stay).
  HRESULT End(HRESULT hr) {
    if (rules_.forced && !rules_.fails) hr = static_cast<HRESULT>(rules_.result);
    line_.Hresult(hr).Write();
    return hr;
  }

 private:
  std::unique_lock<std::recursive_mutex> guard_{ServerLock(), std::defer_lock};
  std::shared_ptr<const Settings> settings_;
  JournalLine line_;
  const char* op_;
  CallRules rules_;
};

// QueryInterface from a table of the interfaces an object gives; kSelf answers the object.
template <class T>
HRESULT Answer(T* object, REFIID iid, void** out,
               std::initializer_list<std::pair<const IID*, void*>> table) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == kSelf) {
    *out = static_cast<Counted*>(object);
    return S_OK;
  }
  if (iid == IID_IMarshal && table.size() > 0) {
    IUnknown* marshaler = object->Marshaler(static_cast<IUnknown*>(table.begin()->second));
    return marshaler ? marshaler->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  for (const auto& entry : table) {
    if (iid == *entry.first) {
      *out = entry.second;
      object->Add();
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

// A media file that could not be read, as the Play Server reports it.
HRESULT ReadFailure(MediaRead r);

// "fail.CreateServer" and "fail.CreateMovie" stand for a Play Server that cannot be reached:
// true (with *out null and the failure journalled) when the settings make this attempt fail.
// "delay." applies to creation too; "result." does not.
bool CreationFails(const char* op, void** out, HRESULT* hr);

}  // namespace mrvsim
