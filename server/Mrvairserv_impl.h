#pragma once
// The automation object clients activate. It holds no state of its own: every method converts its
// arguments, runs the one engine operation of its name on the process's engine and converts the
// results back. Nothing thrown below it crosses the interface: an exception becomes an automation
// error object and DISP_E_EXCEPTION. Apartment-threaded: the methods run on the main thread, one
// at a time.

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

#include "foundation/Strings.h"
#include "server/Mrvairserver_tlb.h"

// The engine behind the methods, one slot per operation. engine answers the process's engine,
// null while there is none (before the main form has built it, and once it is going); every
// other slot runs one operation on what engine answered. The default table calls MrvServPrepare;
// tests install their own to script results or throw.
struct aAirEngineCalls {
  void* (*engine)();
  void (*preparePlayback)(void* engine, aStrd fileName);
  void (*startPlayback)(void* engine);
  void (*stopPlayback)(void* engine);
  void (*getState)(void* engine, int32_t* playState, int32_t* prepareState);
  void (*getFileList)(void* engine, aStrd folder, aString& list);
  double (*getDuration)(void* engine);
  void (*initServer)(void* engine, int32_t memMg);
  void (*closeServer)(void* engine);
  aStrd (*getErrorString)(void* engine);  // valid until the next engine call
  double (*getItemDuration)(void* engine, aStrd name);
  uint32_t (*getDriverState)(void* engine);
};
extern const aAirEngineCalls kServPrepareCalls;
// The table in use; kServPrepareCalls unless a test replaced it.
extern const aAirEngineCalls* AirEngineCalls;

// The text of a client's string in the system's ANSI code page, replacing out: a null BSTR is
// the empty text. A character the code page lacks becomes its default character (never a
// look-alike that could name another file), and so does a NUL inside the string, which no file
// name holds.
void AnsiFromBstr(BSTR text, aStringMaker& out);
// A new BSTR of an ANSI text; null only when memory ran out.
BSTR BstrFromAnsi(aStrd text);

// Sets the calling thread's automation error object: description (ANSI text), the program
// identifier as source, the interface's GUID, no help. Answers DISP_E_EXCEPTION.
HRESULT ReportAutomationError(const char* description);

// The type information of IMrvAirPlaybackServer from the program's own type library (loaded once;
// the process keeps it): the dispatch view clients read, and the interface view that calls reach
// the virtual table through. Null when the library cannot be loaded.
ITypeInfo* ServerDispatchInfo();
ITypeInfo* ServerInterfaceInfo();

class TMrvAirPlaybackServerImpl final : public IMrvAirPlaybackServer, public ISupportErrorInfo {
 public:
  // A new object with one reference, counted in the server's lock; outer is the controlling
  // object when it is aggregated (null otherwise). The caller asks the object for its interface
  // through NonDelegating(), then releases that first reference.
  explicit TMrvAirPlaybackServerImpl(IUnknown* outer);

  // The object's own IUnknown, which an aggregating object holds.
  IUnknown* NonDelegating() { return &inner; }

  // IUnknown, delegated to the outer object when aggregated.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch through the type library. Invoke also serves script clients that pass out
  // arguments as references to variants (VT_BYREF | VT_VARIANT): each becomes a reference to a
  // value of the parameter's own type, copied back into the client's variant after the call.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) override;

  // The eleven methods: S_OK, also for a refused request and while there is no engine (then no
  // out argument is written); DISP_E_EXCEPTION when the engine operation threw. A null out pointer
  // is never written through; the operation runs all the same.
  HRESULT STDMETHODCALLTYPE PreparePlayback(BSTR FileName) override;
  HRESULT STDMETHODCALLTYPE StartPlayback() override;
  HRESULT STDMETHODCALLTYPE StopPlayback() override;
  HRESULT STDMETHODCALLTYPE GetState(TMrvAirPlayState* PlayState,
                                     TMrvAirPrepareState* PrepareState) override;
  HRESULT STDMETHODCALLTYPE GetFileList(BSTR Folder, BSTR* List) override;
  HRESULT STDMETHODCALLTYPE GetDuration(double* Duration) override;
  HRESULT STDMETHODCALLTYPE InitServer(int MemMg) override;
  HRESULT STDMETHODCALLTYPE CloseServer() override;
  HRESULT STDMETHODCALLTYPE GetErrorString(BSTR* ErrString) override;
  HRESULT STDMETHODCALLTYPE GetItemDuration(BSTR Name, double* Duration) override;
  HRESULT STDMETHODCALLTYPE GetDriverState(TMrvAirDriverState* State) override;

  // ISupportErrorInfo: errors of IMrvAirPlaybackServer come as error objects.
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

 private:
  ~TMrvAirPlaybackServerImpl();
  TMrvAirPlaybackServerImpl(const TMrvAirPlaybackServerImpl&) = delete;
  TMrvAirPlaybackServerImpl& operator=(const TMrvAirPlaybackServerImpl&) = delete;

  // The non-delegating IUnknown: the object's identity and its one reference count.
  struct Inner : IUnknown {
    TMrvAirPlaybackServerImpl* self;
    LONG references;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
  };
  Inner inner;
  IUnknown* controlling;  // outer when aggregated, else &inner
};
