// The automation object: argument conversions, the engine calls, error objects and IDispatch.
#include "server/Mrvairserv_impl.h"

#include <exception>
#include <new>

#include "engine/Mrvservprepare.h"
#include "server/Registration.h"
#include "server/ServerModule.h"

namespace {

// Turns the opaque engine pointer back into the engine. Each Serv function below adapts one engine
// method to the void*-taking form of the aAirEngineCalls table.
MrvServPrepare* Serv(void* engine) { return static_cast<MrvServPrepare*>(engine); }

// A null engine makes each method return S_OK without calling it.
void* ServEngine() { return Engine; }
void ServPreparePlayback(void* e, aStrd name) { Serv(e)->PreparePlayback(name); }
void ServStartPlayback(void* e) { Serv(e)->StartPlayback(); }
void ServStopPlayback(void* e) { Serv(e)->StopPlayback(); }
void ServGetState(void* e, int32_t* play, int32_t* prepare) {
  // Starts from the none states, which the client receives as plain int32_t values if GetState
  // leaves them untouched.
  aPlayState p = kPlayNone;
  aPrepareState q = kPrepareNone;
  Serv(e)->GetState(&p, &q);
  *play = p;
  *prepare = q;
}
void ServGetFileList(void* e, aStrd folder, aString& list) { Serv(e)->GetFileList(folder, list); }
double ServGetDuration(void* e) { return Serv(e)->GetDuration(); }
void ServInitServer(void* e, int32_t memMg) { Serv(e)->InitServer(memMg); }
void ServCloseServer(void* e) { Serv(e)->CloseServer(); }
aStrd ServGetErrorString(void* e) { return Serv(e)->GetErrorString(); }
double ServGetItemDuration(void* e, aStrd name) { return Serv(e)->GetItemDuration(name); }
uint32_t ServGetDriverState(void* e) { return Serv(e)->GetDriverState(); }

// Descriptions for the error objects that ReportAutomationError builds.
const char kUnknownException[] = "Unexpected failure in the playback engine";
const char kOutOfMemory[] = "Out of memory";

// The third step of every method: whatever the body throws ends here, as an error object. The
// engine's own code throws nothing; what can arrive is the standard library's (an allocation
// that fails), and anything else must not cross the interface either.
template <class Body>
HRESULT Guarded(Body body) {
  // Whatever body returns, including an error HRESULT, passes through unchanged; only a thrown
  // exception becomes an error object.
  try {
    return body();
  } catch (const std::exception& e) {
    return ReportAutomationError(e.what());
  } catch (...) {
    return ReportAutomationError(kUnknownException);
  }
}

// A new BSTR into *out, or the out-of-memory error; a null out takes nothing.
HRESULT ReturnText(aStrd text, BSTR* out) {
  // A null result means the allocation failed; empty text still gives an empty BSTR.
  BSTR b = BstrFromAnsi(text);
  if (!b) return ReportAutomationError(kOutOfMemory);
  if (out) {
    *out = b;
  } else {
    // With a null out, the converted text is freed and the call still succeeds.
    SysFreeString(b);
  }
  return S_OK;
}

// Both views of the server interface, filled once by LoadServerTypeInfo and then read by every
// IDispatch method.
ITypeInfo* dispatchInfo = nullptr;
ITypeInfo* interfaceInfo = nullptr;

void LoadServerTypeInfo() {
  // A single attempt is made. If it fails, both views stay null for good: GetTypeInfoCount reports
  // 0, and GetTypeInfo, GetIDsOfNames and Invoke return TYPE_E_CANTLOADLIBRARY.
  static bool tried = false;
  if (tried) return;
  tried = true;
  ITypeLib* lib = LoadServerTypeLib();
  if (!lib) return;
  ITypeInfo* info = nullptr;
  if (SUCCEEDED(lib->GetTypeInfoOfGuid(IID_IMrvAirPlaybackServer, &info))) {
    // Either view leads to the other through the dual interface's reference -1.
    TYPEATTR* attr = nullptr;
    TYPEKIND kind = TKIND_MAX;
    if (SUCCEEDED(info->GetTypeAttr(&attr))) {
      kind = attr->typekind;
      info->ReleaseTypeAttr(attr);
    }
    HREFTYPE other;
    ITypeInfo* otherInfo = nullptr;
    if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &other)))
      info->GetRefTypeInfo(other, &otherInfo);
    // The reference that came from the GUID lookup goes into the slot for its own kind, and the
    // referenced view into the other slot.
    if (kind == TKIND_DISPATCH) {
      dispatchInfo = info;
      interfaceInfo = otherInfo;
    } else {
      interfaceInfo = info;
      dispatchInfo = otherInfo;
    }
    // Without a dispatch view, the interface view serves both. The AddRef gives each slot its own
    // reference.
    if (!dispatchInfo && interfaceInfo) {
      dispatchInfo = interfaceInfo;
      dispatchInfo->AddRef();
    }
  }
  lib->Release();
}

// The function of a dispatch id, found by scanning: Wine's GetFuncIndexOfMemId answers a wrong
// index on a dual interface. The caller releases it with info->ReleaseFuncDesc.
FUNCDESC* FindFunction(ITypeInfo* info, DISPID id) {
  TYPEATTR* attr = nullptr;
  if (FAILED(info->GetTypeAttr(&attr))) return nullptr;
  // The count is copied out before the attributes are released.
  UINT count = attr->cFuncs;
  info->ReleaseTypeAttr(attr);
  for (UINT i = 0; i < count; i++) {
    FUNCDESC* f = nullptr;
    if (FAILED(info->GetFuncDesc(i, &f))) continue;
    if (f->memid == id) return f;
    // Each non-matching description is released; only the match is returned still held.
    info->ReleaseFuncDesc(f);
  }
  return nullptr;
}

// The type an [out] parameter points at, as a variant type (an enumeration is VT_I4); VT_EMPTY
// for a parameter that is not a pointer.
VARTYPE PointedType(ITypeInfo* info, const TYPEDESC& desc) {
  if (desc.vt != VT_PTR || !desc.lptdesc) return VT_EMPTY;
  const TYPEDESC& target = *desc.lptdesc;
  // A pointer to a built-in type gives that type directly, for example BSTR* gives VT_BSTR. A
  // user-defined target is looked up, and only an enumeration maps to VT_I4; any other gives
  // VT_EMPTY, and Invoke then passes that argument as it is.
  if (target.vt != VT_USERDEFINED) return target.vt;
  ITypeInfo* ref = nullptr;
  if (FAILED(info->GetRefTypeInfo(target.hreftype, &ref))) return VT_EMPTY;
  VARTYPE vt = VT_EMPTY;
  TYPEATTR* attr = nullptr;
  if (SUCCEEDED(ref->GetTypeAttr(&attr))) {
    if (attr->typekind == TKIND_ENUM) vt = VT_I4;
    ref->ReleaseTypeAttr(attr);
  }
  ref->Release();
  return vt;
}

// EXCEPINFO from the error object the method left, where the type library's Invoke did not.
void FillException(EXCEPINFO* exception) {
  // Does nothing without an EXCEPINFO, or when the type library's Invoke already filled in a
  // description.
  if (!exception || exception->bstrDescription) return;
  // The scode is set only when neither code was set.
  if (!exception->scode && !exception->wCode) exception->scode = DISP_E_EXCEPTION;
  IErrorInfo* error = nullptr;
  // GetErrorInfo hands over the thread's error object and clears it, so this runs at most once per
  // failure.
  if (GetErrorInfo(0, &error) != S_OK || !error) return;
  error->GetDescription(&exception->bstrDescription);
  if (!exception->bstrSource) error->GetSource(&exception->bstrSource);
  error->Release();
}

}  // namespace

// The entries are positional and must stay in the same order as the fields of aAirEngineCalls.
const aAirEngineCalls kServPrepareCalls = {
    ServEngine,      ServPreparePlayback, ServStartPlayback,   ServStopPlayback,
    ServGetState,    ServGetFileList,     ServGetDuration,     ServInitServer,
    ServCloseServer, ServGetErrorString,  ServGetItemDuration, ServGetDriverState,
};
// All the methods go through this pointer, not through the Serv functions directly.
const aAirEngineCalls* AirEngineCalls = &kServPrepareCalls;

void AnsiFromBstr(BSTR text, aStringMaker& out) {
  // Cleared first, so a null BSTR, an empty one, or one longer than an int can hold leaves out
  // empty.
  out.Clear();
  UINT count = text ? SysStringLen(text) : 0;
  if (count == 0 || count > INT32_MAX) return;
  int n = static_cast<int>(count);
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  // This first call only measures the bytes needed.
  int bytes = WideCharToMultiByte(CP_ACP, flags, text, n, nullptr, 0, nullptr, nullptr);
  if (bytes == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;  // code pages such as UTF-8 take no flags, and have no look-alikes to avoid
    bytes = WideCharToMultiByte(CP_ACP, flags, text, n, nullptr, 0, nullptr, nullptr);
  }
  if (bytes <= 0) return;
  int32_t at = 0;
  // Unless exactly the measured room is available, out is emptied, so the engine never receives a
  // partial name.
  if (out.MakeRoom(-1, bytes, &at) != bytes) {
    out.Clear();
    return;
  }
  int written = WideCharToMultiByte(CP_ACP, flags, text, n, out.data + at, bytes, nullptr, nullptr);
  // If the second conversion fails, nothing is added to the length.
  out.length = at + (written > 0 ? written : 0);
  CPINFO info;
  // Embedded L'\0' characters convert to NUL bytes. They are replaced with the code page's default
  // character, or '?' when GetCPInfo fails, so no inner NUL remains in the text.
  char replacement = GetCPInfo(CP_ACP, &info) ? static_cast<char>(info.DefaultChar[0]) : '?';
  for (int32_t i = 0; i < out.length; i++) {
    if (out.data[i] == '\0') out.data[i] = replacement;
  }
}

BSTR BstrFromAnsi(aStrd text) {
  // Empty text, and text the code page cannot convert, give an empty BSTR rather than a null one.
  // Null is kept to mean that allocation failed.
  if (text.length <= 0) return SysAllocStringLen(L"", 0);
  int n = MultiByteToWideChar(CP_ACP, 0, text.data, text.length, nullptr, 0);
  if (n <= 0) return SysAllocStringLen(L"", 0);
  BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  if (!b) return nullptr;
  int written = MultiByteToWideChar(CP_ACP, 0, text.data, text.length, b, n);
  // The terminator goes right after the converted characters.
  b[written > 0 ? written : 0] = L'\0';
  return b;
}

// Always returns DISP_E_EXCEPTION, even when no error object could be created. The description is
// left out if it cannot be converted; the source, GUID and empty help are set regardless.
HRESULT ReportAutomationError(const char* description) {
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create)) || !create) return DISP_E_EXCEPTION;
  const char* text = description ? description : "";
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // A nothrow allocation, so running out of memory on this path only loses the description and
  // never throws.
  wchar_t* wide = n > 0 ? new (std::nothrow) wchar_t[n] : nullptr;
  if (wide && MultiByteToWideChar(CP_ACP, 0, text, -1, wide, n) > 0) create->SetDescription(wide);
  delete[] wide;
  create->SetSource(const_cast<LPOLESTR>(kServerProgId));
  create->SetGUID(IID_IMrvAirPlaybackServer);
  create->SetHelpFile(nullptr);
  create->SetHelpContext(0);
  IErrorInfo* error = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)))) {
    SetErrorInfo(0, error);
    error->Release();
  }
  create->Release();
  return DISP_E_EXCEPTION;
}

ITypeInfo* ServerDispatchInfo() {
  LoadServerTypeInfo();
  return dispatchInfo;
}

ITypeInfo* ServerInterfaceInfo() {
  LoadServerTypeInfo();
  return interfaceInfo;
}

// --- the object ---------------------------------------------------------------------------------

TMrvAirPlaybackServerImpl::TMrvAirPlaybackServerImpl(IUnknown* outer) {
  // Starts at one reference, owned by whoever created the object.
  inner.self = this;
  inner.references = 1;
  // When aggregated, the public IUnknown calls go to the outer object; otherwise they go to this
  // object's own inner one.
  controlling = outer ? outer : &inner;
  // Paired with ServerUnlock in the destructor, which runs when the inner count reaches zero.
  ServerLock();
}

TMrvAirPlaybackServerImpl::~TMrvAirPlaybackServerImpl() { ServerUnlock(); }

HRESULT TMrvAirPlaybackServerImpl::Inner::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // IID_IUnknown answers the inner, non-delegating object, which an aggregating outer needs to
  // hold.
  if (riid == IID_IUnknown) {
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  if (riid == IID_IDispatch || riid == IID_IMrvAirPlaybackServer) {
    *out = static_cast<IMrvAirPlaybackServer*>(self);
  } else if (riid == IID_ISupportErrorInfo) {
    *out = static_cast<ISupportErrorInfo*>(self);
  } else {
    return E_NOINTERFACE;
  }
  self->AddRef();  // through the controlling object, as aggregation requires
  return S_OK;
}

ULONG TMrvAirPlaybackServerImpl::Inner::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references));
}

ULONG TMrvAirPlaybackServerImpl::Inner::Release() {
  LONG left = InterlockedDecrement(&references);
  // The object is deleted only when the inner count reaches zero, whatever the controlling
  // object's count is.
  if (left == 0) delete self;
  return static_cast<ULONG>(left);
}

HRESULT TMrvAirPlaybackServerImpl::QueryInterface(REFIID riid, void** out) {
  return controlling->QueryInterface(riid, out);
}
ULONG TMrvAirPlaybackServerImpl::AddRef() { return controlling->AddRef(); }
ULONG TMrvAirPlaybackServerImpl::Release() { return controlling->Release(); }

HRESULT TMrvAirPlaybackServerImpl::InterfaceSupportsErrorInfo(REFIID riid) {
  // Only the server interface promises error objects; every other interface gets S_FALSE.
  return riid == IID_IMrvAirPlaybackServer ? S_OK : S_FALSE;
}

// --- IDispatch ----------------------------------------------------------------------------------

HRESULT TMrvAirPlaybackServerImpl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = ServerDispatchInfo() ? 1 : 0;
  return S_OK;
}

HRESULT TMrvAirPlaybackServerImpl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  // There is only one type info, at index 0.
  if (index != 0) return DISP_E_BADINDEX;
  ITypeInfo* dispatch = ServerDispatchInfo();
  if (!dispatch) return TYPE_E_CANTLOADLIBRARY;
  dispatch->AddRef();
  *info = dispatch;
  return S_OK;
}

HRESULT TMrvAirPlaybackServerImpl::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                                 DISPID* ids) {
  // IDispatch reserves riid, and it must be IID_NULL.
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = ServerInterfaceInfo();
  if (!info) return TYPE_E_CANTLOADLIBRARY;
  // Names are resolved on the interface view, the same one that Invoke uses.
  return info->GetIDsOfNames(names, count, ids);
}

HRESULT TMrvAirPlaybackServerImpl::Invoke(DISPID id, REFIID riid, LCID, WORD flags,
                                          DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                          UINT* argumentError) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = ServerInterfaceInfo();
  if (!info) return TYPE_E_CANTLOADLIBRARY;
  IMrvAirPlaybackServer* self = this;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  if (!params) params = &none;  // an in-process caller may pass none for a method without any
  UINT n = params->cArgs;
  bool wrapped = false;
  // Only references to variants need the rewrite below. Without any, or when the function is not
  // found, the type library's Invoke receives the arguments as given.
  for (UINT i = 0; i < n; i++) {
    if (V_VT(&params->rgvarg[i]) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&params->rgvarg[i]))
      wrapped = true;
  }
  FUNCDESC* function = wrapped ? FindFunction(info, id) : nullptr;
  if (!function) {
    HRESULT hr = info->Invoke(self, id, flags, params, result, exception, argumentError);
    // Turns the error object left by Guarded into the caller's EXCEPINFO.
    if (hr == DISP_E_EXCEPTION) FillException(exception);
    return hr;
  }

  // Each reference to a variant becomes, for an [out] parameter, a reference to a value of the
  // parameter's type, and for an [in] one the variant it refers to.
  VARIANT* args = new (std::nothrow) VARIANT[n];
  VARIANT* values = new (std::nothrow) VARIANT[n];
  bool* out = new (std::nothrow) bool[n];
  // If any of the three arrays fails to allocate, the result is E_OUTOFMEMORY and the method is
  // not invoked.
  HRESULT hr = E_OUTOFMEMORY;
  if (args && values && out) {
    for (UINT i = 0; i < n; i++) {
      VARIANT& given = params->rgvarg[i];
      VariantInit(&values[i]);
      out[i] = false;
      // A shallow copy, so the client's variants still own their contents.
      args[i] = given;
      if (V_VT(&given) != (VT_BYREF | VT_VARIANT) || !V_VARIANTREF(&given)) continue;
      // Positional arguments come in reverse order: with three and none named, rgvarg[0] is
      // parameter 2. Named ones come first, and their dispids are used as parameter positions.
      int position =
          i < params->cNamedArgs ? params->rgdispidNamedArgs[i] : static_cast<int>(n - 1 - i);
      VARTYPE vt = VT_EMPTY;
      if (position >= 0 && position < function->cParams) {
        const ELEMDESC& param = function->lprgelemdescParam[position];
        if (param.paramdesc.wParamFlags & PARAMFLAG_FOUT) vt = PointedType(info, param.tdesc);
      }
      if (vt == VT_EMPTY) {
        // An [in] argument, or one whose type could not be worked out, gets a shallow copy of the
        // variant it refers to.
        args[i] = *V_VARIANTREF(&given);
        continue;
      }
      V_VT(&values[i]) = vt;  // a zero value of the type; a BSTR starts null
      V_VT(&args[i]) = static_cast<VARTYPE>(VT_BYREF | vt);
      V_BYREF(&args[i]) = &V_R8(&values[i]);  // the value's storage, whatever its type
      out[i] = true;
    }
    // Without an engine the methods write nothing, and the client's variants stay as they are.
    bool writes = AirEngineCalls->engine() != nullptr;
    DISPPARAMS unwrapped = *params;
    unwrapped.rgvarg = args;
    hr = info->Invoke(self, id, flags, &unwrapped, result, exception, argumentError);
    for (UINT i = 0; i < n; i++) {
      if (!out[i]) continue;
      // On success with an engine, the value moves into the client's variant. Otherwise it is
      // cleared, which frees any BSTR the method produced.
      if (SUCCEEDED(hr) && writes) {
        VARIANT* target = V_VARIANTREF(&params->rgvarg[i]);
        VariantClear(target);
        *target = values[i];  // the client's variant takes over the value, a BSTR included
      } else {
        VariantClear(&values[i]);
      }
    }
  }
  delete[] args;
  delete[] values;
  delete[] out;
  // Releases the description that FindFunction returned.
  info->ReleaseFuncDesc(function);
  if (hr == DISP_E_EXCEPTION) FillException(exception);
  return hr;
}

// --- the methods: engine pointer, conversions and the call, the guard ---------------------------

HRESULT TMrvAirPlaybackServerImpl::PreparePlayback(BSTR FileName) {
  // The same shape repeats in each method below: a null engine gives S_OK and leaves every [out]
  // parameter as the caller passed it.
  void* engine = AirEngineCalls->engine();
  if (!engine) return S_OK;
  return Guarded([&] {
    aString name;
    AnsiFromBstr(FileName, name);
    name.CStr();
    AirEngineCalls->preparePlayback(engine, name.View());
    return S_OK;
  });
}

HRESULT TMrvAirPlaybackServerImpl::StartPlayback() {
  void* engine = AirEngineCalls->engine();
  if (!engine) return S_OK;
  return Guarded([&] {
    AirEngineCalls->startPlayback(engine);
    return S_OK;
  });
}

HRESULT TMrvAirPlaybackServerImpl::StopPlayback() {
  void* engine = AirEngineCalls->engine();
  if (!engine) return S_OK;
  return Guarded([&] {
    AirEngineCalls->stopPlayback(engine);
    return S_OK;
  });
}

HRESULT TMrvAirPlaybackServerImpl::GetState(TMrvAirPlayState* PlayState,
                                            TMrvAirPrepareState* PrepareState) {
  void* engine = AirEngineCalls->engine();
  if (!engine) return S_OK;
  return Guarded([&] {
    int32_t play = 0, prepare = 0;
    AirEngineCalls->getState(engine, &play, &prepare);
    // A null out pointer is skipped, and the state read for it is discarded.
    if (PlayState) *PlayState = static_cast<TMrvAirPlayState>(play);
    if (PrepareState) *PrepareState = static_cast<TMrvAirPrepareState>(prepare);
    return S_OK;
  });
}

HRESULT TMrvAirPlaybackServerImpl::GetFileList(BSTR Folder, BSTR* List) {
  void* engine = AirEngineCalls->engine();
  if (!engine) return S_OK;
  return Guarded([&] {
    aString folder;
    AnsiFromBstr(Folder, folder);
    folder.CStr();
    aString list;
    AirEngineCalls->getFileList(engine, folder.View(), list);
    // An out-of-memory error from ReturnText becomes the method's result.
    return ReturnText(list.View(), List);
  });
}

HRESULT TMrvAirPlaybackServerImpl::GetDuration(double* Duration) {
  void* engine = AirEngineCalls->engine();
  if (!engine) return S_OK;
  return Guarded([&] {
    double seconds = AirEngineCalls->getDuration(engine);
    if (Duration) *Duration = seconds;
    return S_OK;
  });
}

HRESULT TMrvAirPlaybackServerImpl::InitServer(int MemMg) {
  void* engine = AirEngineCalls->engine();
  if (!engine) return S_OK;
  return Guarded([&] {
    AirEngineCalls->initServer(engine, MemMg);
    return S_OK;
  });
}

HRESULT TMrvAirPlaybackServerImpl::CloseServer() {
  void* engine = AirEngineCalls->engine();
  if (!engine) return S_OK;
  return Guarded([&] {
    AirEngineCalls->closeServer(engine);
    return S_OK;
  });
}

HRESULT TMrvAirPlaybackServerImpl::GetErrorString(BSTR* ErrString) {
  void* engine = AirEngineCalls->engine();
  if (!engine) return S_OK;
  // The engine's error text is converted to a new BSTR for the caller.
  return Guarded([&] { return ReturnText(AirEngineCalls->getErrorString(engine), ErrString); });
}

HRESULT TMrvAirPlaybackServerImpl::GetItemDuration(BSTR Name, double* Duration) {
  void* engine = AirEngineCalls->engine();
  if (!engine) return S_OK;
  return Guarded([&] {
    aString name;
    AnsiFromBstr(Name, name);
    name.CStr();
    // Converted and passed like the file name in PreparePlayback.
    double seconds = AirEngineCalls->getItemDuration(engine, name.View());
    if (Duration) *Duration = seconds;
    return S_OK;
  });
}

HRESULT TMrvAirPlaybackServerImpl::GetDriverState(TMrvAirDriverState* State) {
  void* engine = AirEngineCalls->engine();
  if (!engine) return S_OK;
  return Guarded([&] {
    uint32_t state = AirEngineCalls->getDriverState(engine);
    // The driver state is handed over as the enumeration, value for value.
    if (State) *State = static_cast<TMrvAirDriverState>(state);
    return S_OK;
  });
}
