// The automation object in-process against a scripted engine: the three steps of every method,
// the same operations through the virtual table and through IDispatch (typed references and a
// script's references to variants), the conversions, error objects, aggregation, and the type
// library clients read.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/Mrvairserv_impl.h"
#include "server/Registration.h"
#include "server/ServerModule.h"
#include "testing/Text.h"

namespace {

// What the scripted engine received, and what it answers.
struct Script {
  // When false, the engine lookup in kScripted answers null, which is the case of an object
  // without an engine.
  bool present = true;
  int throws = 0;  // 0: nothing; 1: a standard exception with text; 2: something else
  std::string throwText = "engine failed";
  // Each operation that is reached, with its text argument, in order. Tests compare this list with
  // what they expect.
  std::vector<std::string> calls;
  // These answers are what kMethods expects the client to get back: "2 3", then 12.5 and 7.25
  // printed with six decimals.
  int32_t play = 2, prepare = 3;
  double duration = 12.5, itemDuration = 7.25;
  std::string list = "a.avi\r\nb.tml\r\n";
  std::string error = "Cannot load";
  uint32_t driver = 2;
};
// A global, because the captureless lambdas in kScripted can reach only globals. SetUp resets it
// for every test.
Script script;
// Its address is the engine handle the lookup returns. CallMethod also uses it as a text sentinel
// that is never a real BSTR.
int engineObject;

using mrvtest::Str;

// The call is recorded before any throw, so a failing operation still shows that it was reached.
void Enter(const std::string& call) {
  script.calls.push_back(call);
  if (script.throws == 1) throw std::runtime_error(script.throwText);
  if (script.throws == 2) throw 42;
}

// Each entry records its call through Enter and answers from script. The first entry is the
// lookup, which gives &engineObject or null.
const aAirEngineCalls kScripted = {
    [](void) -> void* { return script.present ? &engineObject : nullptr; },
    [](void*, aStrd name) { Enter("PreparePlayback " + Str(name)); },
    [](void*) { Enter("StartPlayback"); },
    [](void*) { Enter("StopPlayback"); },
    [](void*, int32_t* play, int32_t* prepare) {
      // If Enter throws, neither out value is written.
      Enter("GetState");
      *play = script.play;
      *prepare = script.prepare;
    },
    [](void*, aStrd folder, aString& list) {
      Enter("GetFileList " + Str(folder));
      // Assigned with an explicit length, so an empty list or one with any bytes reaches the
      // object exactly.
      list.Assign(aStrd(script.list.data(), static_cast<int32_t>(script.list.size())));
    },
    [](void*) {
      Enter("GetDuration");
      return script.duration;
    },
    [](void*, int32_t memMg) { Enter("InitServer " + std::to_string(memMg)); },
    [](void*) { Enter("CloseServer"); },
    [](void*) {
      Enter("GetErrorString");
      return aStrd(script.error.data(), static_cast<int32_t>(script.error.size()));
    },
    [](void*, aStrd name) {
      Enter("GetItemDuration " + Str(name));
      return script.itemDuration;
    },
    [](void*) {
      Enter("GetDriverState");
      return script.driver;
    },
};

// Every test starts with a fresh script, the scripted engine installed, and one object made
// through the class factory.
class AutomationObject : public ::testing::Test {
 protected:
  void SetUp() override {
    // Initializes the test thread as an apartment before any error-object or type-library call.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    script = Script();
    // Points the object's engine calls at the scripted table. TearDown puts kServPrepareCalls
    // back.
    AirEngineCalls = &kScripted;
    // Made through ServerClassFactory directly, so no registration is needed. The object counts
    // one in the server lock while it lives.
    ASSERT_EQ(S_OK, ServerClassFactory()->CreateInstance(nullptr, IID_IMrvAirPlaybackServer,
                                                         reinterpret_cast<void**>(&server)));
  }
  void TearDown() override {
    // Released before CoUninitialize, while the thread is still initialized.
    if (server) server->Release();
    AirEngineCalls = &kServPrepareCalls;
    // Clears any error object a test left on the thread.
    SetErrorInfo(0, nullptr);
    CoUninitialize();
  }
  IMrvAirPlaybackServer* server = nullptr;
};

// Units outside ASCII become '#' and a null string becomes "<null>". For example, "café" reads as
// "caf#", so comparisons stay in plain text.
std::string Narrow(BSTR b) {
  if (!b) return "<null>";
  std::string s;
  for (UINT i = 0; i < SysStringLen(b); i++) s += b[i] < 128 ? static_cast<char>(b[i]) : '#';
  return s;
}

// How a method is reached.
enum Route { kVtable, kDispatchTyped, kDispatchVariants };
// Indexed by the Route values, for failure messages.
const char* const kRouteNames[] = {"virtual table", "IDispatch with typed references",
                                   "IDispatch with references to variants"};

// The outputs of one call as a text, the same for every route.
struct Outcome {
  HRESULT hr;
  std::string outs;
};

// Calls method id through a route with the in-arguments every case uses; out arguments start
// as sentinels, so "untouched" shows.
Outcome CallMethod(IMrvAirPlaybackServer* s, DISPID id, Route route) {
  // One BSTR serves every name argument and is freed on both return paths.
  BSTR name = SysAllocString(L"Z:\\media\\clip.avi");
  Outcome o{E_FAIL, ""};
  if (route == kVtable) {
    // 77 and -77 are the sentinels: an output that still shows them was not written.
    TMrvAirPlayState play = static_cast<TMrvAirPlayState>(77);
    TMrvAirPrepareState prepare = static_cast<TMrvAirPrepareState>(77);
    TMrvAirDriverState driver = static_cast<TMrvAirDriverState>(77);
    BSTR text = reinterpret_cast<BSTR>(&engineObject);  // a sentinel, never freed
    double seconds = -77;
    switch (id) {
      case 1:
        o.hr = s->PreparePlayback(name);
        break;
      case 2:
        o.hr = s->StartPlayback();
        break;
      case 3:
        o.hr = s->StopPlayback();
        break;
      case 4:
        o.hr = s->GetState(&play, &prepare);
        break;
      case 5:
        o.hr = s->GetFileList(name, &text);
        break;
      case 6:
        o.hr = s->GetDuration(&seconds);
        break;
      case 7:
        o.hr = s->InitServer(32);
        break;
      case 8:
        o.hr = s->CloseServer();
        break;
      case 9:
        o.hr = s->GetErrorString(&text);
        break;
      case 10:
        o.hr = s->GetItemDuration(name, &seconds);
        break;
      case 11:
        o.hr = s->GetDriverState(&driver);
        break;
    }
    // std::to_string of a double gives six decimals, so 12.5 reads as "12.500000", which is how
    // kMethods writes it.
    if (id == 4) o.outs = std::to_string(play) + " " + std::to_string(prepare);
    if (id == 5 || id == 9) {
      o.outs = text == reinterpret_cast<BSTR>(&engineObject) ? "untouched" : Narrow(text);
      if (text != reinterpret_cast<BSTR>(&engineObject)) SysFreeString(text);
    }
    if (id == 6 || id == 10) o.outs = std::to_string(seconds);
    if (id == 11) o.outs = std::to_string(driver);
    SysFreeString(name);
    return o;
  }

  // Arguments in declaration order; IDispatch takes them last first.
  std::vector<VARIANT> args;
  // values[k] is the storage of the k-th out argument. VariantClear at the end frees any string
  // the server put there.
  VARIANT values[2];  // what typed references point at, or the variants referred to
  for (VARIANT& v : values) VariantInit(&v);
  auto In = [&](VARIANT v) { args.push_back(v); };
  // With typed references, the reference has type VT_BYREF|vt and points into values[k]. With
  // references to variants, values[k] is pre-filled and may change type.
  auto Out = [&](int k, VARTYPE vt) {
    VARIANT ref;
    VariantInit(&ref);
    if (route == kDispatchTyped) {
      V_VT(&values[k]) = vt;
      if (vt == VT_I4) V_I4(&values[k]) = 77;
      if (vt == VT_R8) V_R8(&values[k]) = -77;
      V_VT(&ref) = static_cast<VARTYPE>(VT_BYREF | vt);
      // The address of the union's R8 member is the start of the union, so it also serves VT_I4
      // and VT_BSTR.
      V_BYREF(&ref) = &V_R8(&values[k]);
    } else {
      // What a script variable held before: the sentinel, a number where a text comes back.
      V_VT(&values[k]) = vt == VT_BSTR ? static_cast<VARTYPE>(VT_I4) : vt;
      if (vt == VT_R8) {
        V_R8(&values[k]) = -77;
      } else {
        V_I4(&values[k]) = 77;
      }
      // A reference to a variant lets the server replace the held type, as it must for a text that
      // goes where a script kept a number.
      V_VT(&ref) = VT_BYREF | VT_VARIANT;
      V_VARIANTREF(&ref) = &values[k];
    }
    args.push_back(ref);
  };
  // nameArg shares name and is not freed on its own; name is freed once at the end.
  VARIANT nameArg, intArg;
  V_VT(&nameArg) = VT_BSTR;
  V_BSTR(&nameArg) = name;
  V_VT(&intArg) = VT_I4;
  V_I4(&intArg) = 32;
  switch (id) {
    case 1:
      In(nameArg);
      break;
    case 4:
      Out(0, VT_I4);
      Out(1, VT_I4);
      break;
    case 5:
      In(nameArg);
      Out(0, VT_BSTR);
      break;
    case 6:
      Out(0, VT_R8);
      break;
    case 7:
      In(intArg);
      break;
    case 9:
      Out(0, VT_BSTR);
      break;
    case 10:
      In(nameArg);
      Out(0, VT_R8);
      break;
    case 11:
      Out(0, VT_I4);
      break;
  }
  // IDispatch takes arguments last first. For GetFileList(name, out), rgvarg[0] is the out
  // reference and rgvarg[1] the name.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  EXCEPINFO exception = {};
  UINT argError = 0;
  // Locale 0 and no result variant; results come back only through the by-reference arguments.
  o.hr = s->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &exception, &argError);
  // A typed string out that is still null means the server did not write it, and it shows as
  // "untouched".
  auto Show = [&](int k) -> std::string {
    VARIANT& v = values[k];
    if (V_VT(&v) == VT_I4) return std::to_string(V_I4(&v));
    if (V_VT(&v) == VT_R8) return std::to_string(V_R8(&v));
    if (V_VT(&v) == VT_BSTR) return V_BSTR(&v) ? Narrow(V_BSTR(&v)) : "untouched";
    return "vt " + std::to_string(V_VT(&v));
  };
  if (id == 4) o.outs = Show(0) + " " + Show(1);
  if (id == 5 || id == 9 || id == 6 || id == 10 || id == 11) o.outs = Show(0);
  // On the variants route a text output starts as the I4 value 77. If it is still VT_I4, nothing
  // was written, so the text matches the vtable route's "untouched".
  if (route == kDispatchVariants && (id == 5 || id == 9) && V_VT(&values[0]) == VT_I4)
    o.outs = "untouched";
  for (VARIANT& v : values) VariantClear(&v);
  // These strings are filled only when the call raised an exception; freeing a null BSTR does
  // nothing.
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
  SysFreeString(name);
  return o;
}

struct MethodCase {
  DISPID id;
  const char* call;  // what the engine receives
  const char* outs;  // what the client gets back
};

// Dispids 1 to 11 in order. "outs" is written the way CallMethod prints results.
const MethodCase kMethods[] = {
    {1, "PreparePlayback Z:\\media\\clip.avi", ""},
    {2, "StartPlayback", ""},
    {3, "StopPlayback", ""},
    {4, "GetState", "2 3"},
    {5, "GetFileList Z:\\media\\clip.avi", "a.avi\r\nb.tml\r\n"},
    {6, "GetDuration", "12.500000"},
    {7, "InitServer 32", ""},
    {8, "CloseServer", ""},
    {9, "GetErrorString", "Cannot load"},
    {10, "GetItemDuration Z:\\media\\clip.avi", "7.250000"},
    {11, "GetDriverState", "2"},
};

// Three routes times eleven methods: each call must reach exactly one engine operation and give
// the same outputs.
TEST_F(AutomationObject, EveryRouteReachesTheSameEngineOperationAndReturnsItsResults) {
  for (Route route : {kVtable, kDispatchTyped, kDispatchVariants}) {
    for (const MethodCase& m : kMethods) {
      script.calls.clear();
      Outcome o = CallMethod(server, m.id, route);
      // Failure messages name the route and the dispid.
      EXPECT_EQ(S_OK, o.hr) << kRouteNames[route] << ", dispid " << m.id;
      EXPECT_EQ(std::vector<std::string>{m.call}, script.calls)
          << kRouteNames[route] << ", dispid " << m.id;
      EXPECT_EQ(m.outs, o.outs) << kRouteNames[route] << ", dispid " << m.id;
    }
  }
}

TEST_F(AutomationObject, WithoutAnEngineEveryMethodAnswersSOkAndWritesNothing) {
  script.present = false;
  // Index 0 is unused. Each entry is the sentinel as CallMethod prints it, such as "77 77" for
  // dispid 4.
  const char* untouched[12] = {"",           "", "", "",          "77 77",      "untouched",
                               "-77.000000", "", "", "untouched", "-77.000000", "77"};
  for (Route route : {kVtable, kDispatchTyped, kDispatchVariants}) {
    for (DISPID id = 1; id <= 11; id++) {
      Outcome o = CallMethod(server, id, route);
      EXPECT_EQ(S_OK, o.hr) << kRouteNames[route] << ", dispid " << id;
      EXPECT_EQ(untouched[id], o.outs) << kRouteNames[route] << ", dispid " << id;
    }
  }
  // None of the 33 calls reached the engine.
  EXPECT_TRUE(script.calls.empty());
}

TEST_F(AutomationObject, NullOutPointersAreNotWrittenThroughAndTheOperationStillRuns) {
  // Null outs are passed through the vtable only. The calls list shows that the operations still
  // ran, with a null name read as the empty text ("GetFileList ").
  EXPECT_EQ(S_OK, server->GetState(nullptr, nullptr));
  EXPECT_EQ(S_OK, server->GetFileList(nullptr, nullptr));
  EXPECT_EQ(S_OK, server->GetDuration(nullptr));
  EXPECT_EQ(S_OK, server->GetErrorString(nullptr));
  EXPECT_EQ(S_OK, server->GetItemDuration(nullptr, nullptr));
  EXPECT_EQ(S_OK, server->GetDriverState(nullptr));
  EXPECT_EQ((std::vector<std::string>{"GetState", "GetFileList ", "GetDuration", "GetErrorString",
                                      "GetItemDuration ", "GetDriverState"}),
            script.calls);
}

TEST_F(AutomationObject, AnExceptionInAnyOperationBecomesAnErrorObject) {
  // Kind 1 throws a standard exception, whose text becomes the description. Kind 2 throws an int,
  // which gets a fixed description.
  struct {
    int throws;
    const char* description;
  } kinds[] = {{1, "engine failed"}, {2, "Unexpected failure in the playback engine"}};
  for (const auto& kind : kinds) {
    script.throws = kind.throws;
    for (DISPID id = 1; id <= 11; id++) {
      // Cleared first, so the error object read below comes from this dispid's call.
      SetErrorInfo(0, nullptr);
      // Even a vtable call answers DISP_E_EXCEPTION, and the details go to the thread's error
      // object.
      EXPECT_EQ(DISP_E_EXCEPTION, CallMethod(server, id, kVtable).hr) << "dispid " << id;
      IErrorInfo* error = nullptr;
      ASSERT_EQ(S_OK, GetErrorInfo(0, &error)) << "dispid " << id;
      BSTR description = nullptr, source = nullptr;
      GUID guid = GUID_NULL;
      DWORD context = 99;
      error->GetDescription(&description);
      error->GetSource(&source);
      error->GetGUID(&guid);
      error->GetHelpContext(&context);
      EXPECT_EQ(kind.description, Narrow(description)) << "dispid " << id;
      EXPECT_EQ("mrvairserver.MrvAirPlaybackServer", Narrow(source));
      EXPECT_TRUE(IsEqualGUID(IID_IMrvAirPlaybackServer, guid));
      // The help context is checked to be 0, starting from a sentinel of 99.
      EXPECT_EQ(0u, context);
      SysFreeString(description);
      SysFreeString(source);
      error->Release();
    }
  }
  // And the object keeps serving.
  script.throws = 0;
  // A throw leaves the object able to serve the next call.
  EXPECT_EQ(S_OK, CallMethod(server, 4, kVtable).hr);
}

TEST_F(AutomationObject, AnExceptionReachesAScriptAsExceptionInfo) {
  script.throws = 1;
  VARIANT arg;
  V_VT(&arg) = VT_I4;
  V_I4(&arg) = 32;
  // One argument, 32, for InitServer (dispid 7); it is the only element, so order does not matter.
  DISPPARAMS params = {&arg, nullptr, 1, 0};
  EXCEPINFO exception = {};
  // Through IDispatch, the same description and source arrive in EXCEPINFO.
  EXPECT_EQ(DISP_E_EXCEPTION,
            server->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &exception, nullptr));
  EXPECT_EQ("engine failed", Narrow(exception.bstrDescription));
  EXPECT_EQ("mrvairserver.MrvAirPlaybackServer", Narrow(exception.bstrSource));
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
}

TEST_F(AutomationObject, ScriptVariablesOfOtherTypesTakeTheResultsOfTheirParameters) {
  // A script variable holding a text receives the state as a number, and one holding a number
  // receives the list as a text; no reference the client gave is lost or leaked.
  VARIANT play, prepare;
  // play starts as the text "old" and prepare as VT_EMPTY. Both must come back as VT_I4.
  V_VT(&play) = VT_BSTR;
  V_BSTR(&play) = SysAllocString(L"old");
  VariantInit(&prepare);
  VARIANT refs[2];
  V_VT(&refs[0]) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&refs[0]) = &prepare;  // the last parameter comes first
  V_VT(&refs[1]) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&refs[1]) = &play;
  DISPPARAMS params = {refs, nullptr, 2, 0};
  ASSERT_EQ(S_OK,
            server->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
  // The script's answers of 2 and 3 arrive converted to the variables' new type.
  EXPECT_EQ(VT_I4, V_VT(&play));
  EXPECT_EQ(2, V_I4(&play));
  EXPECT_EQ(VT_I4, V_VT(&prepare));
  EXPECT_EQ(3, V_I4(&prepare));
}

TEST_F(AutomationObject, AnInProcessCallerMayPassNoParametersForAMethodWithoutAny) {
  // A null DISPPARAMS pointer is accepted for StartPlayback, which takes no arguments.
  EXPECT_EQ(S_OK,
            server->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(std::vector<std::string>{"StartPlayback"}, script.calls);
}

TEST_F(AutomationObject, UnknownDispatchIdsAndNamesAreRefused) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  // 12 is one past the last dispid.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
            server->Invoke(12, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
  LPOLESTR name = const_cast<LPOLESTR>(L"NoSuchMethod");
  DISPID id = 0;
  EXPECT_EQ(DISP_E_UNKNOWNNAME, server->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
}

struct ConversionCase {
  const char* name;
  std::wstring client;  // what the client sends
  std::string engine;   // what the engine receives (code page 1252)
};

TEST_F(AutomationObject, ClientStringsReachTheEngineInTheAnsiCodePage) {
  // The expected bytes hold only under code page 1252.
  ASSERT_EQ(1252u, GetACP()) << "the cases are written for the Western code page";
  const ConversionCase cases[] = {
      {"an empty string", L"", ""},
      {"plain ASCII", L"Z:\\media\\clip.avi", "Z:\\media\\clip.avi"},
      {"a Western letter", L"caf\u00e9.avi", "caf\xe9.avi"},
      {"Cyrillic the code page lacks", L"\u043a\u043b\u0438\u043f.avi", "????.avi"},
      {"CJK", L"\u6620\u50cf.tml", "??.tml"},
      {"a letter with a look-alike is not replaced by it", L"\u0100bc.avi", "?bc.avi"},
      {"a NUL inside names no file", std::wstring(L"a.avi\0.tml", 10), "a.avi?.tml"},
      {"a 300-byte path", L"Z:\\" + std::wstring(293, L'd') + L".avi",
       "Z:\\" + std::string(293, 'd') + ".avi"},
      {"a 1 MB name", std::wstring(1 << 20, L'x'), std::string(1 << 20, 'x')},
  };
  for (const ConversionCase& c : cases) {
    BSTR b = SysAllocStringLen(c.client.data(), static_cast<UINT>(c.client.size()));
    script.calls.clear();
    EXPECT_EQ(S_OK, server->PreparePlayback(b)) << c.name;
    ASSERT_EQ(1u, script.calls.size()) << c.name;
    // EXPECT_TRUE rather than EXPECT_EQ, so a failed 1 MB case does not print both strings.
    EXPECT_TRUE(script.calls[0] == "PreparePlayback " + c.engine) << c.name;
    SysFreeString(b);
  }
  // A character outside the basic plane is one character the code page lacks.
  BSTR emoji = SysAllocString(L"\U0001F600.avi");
  script.calls.clear();
  server->GetItemDuration(emoji, nullptr);
  ASSERT_EQ(1u, script.calls.size());
  // Passes when every character of the call belongs to the set of characters in "GetItemDuration
  // ?.avi".
  EXPECT_EQ(std::string::npos, script.calls[0].find_first_not_of("GetItemDuration ?.avi"));
  SysFreeString(emoji);
  // A null string is the empty text.
  script.calls.clear();
  // A null BSTR reaches the engine as the empty name.
  server->PreparePlayback(nullptr);
  EXPECT_EQ(std::vector<std::string>{"PreparePlayback "}, script.calls);
}

// The client must get back a non-null string, even when the engine's text is empty.
TEST_F(AutomationObject, EngineTextsReachTheClientAsNewStringsTheEmptyOneIncluded) {
  ASSERT_EQ(1252u, GetACP());
  struct {
    std::string engine;
    std::wstring client;
  } cases[] = {{"", L""},
               {"caf\xe9\r\n", L"caf\u00e9\r\n"},
               {std::string(100000, 'n'), std::wstring(100000, L'n')}};
  for (const auto& c : cases) {
    script.list = c.engine;
    script.error = c.engine;
    BSTR list = nullptr, error = nullptr;
    ASSERT_EQ(S_OK, server->GetFileList(nullptr, &list));
    ASSERT_EQ(S_OK, server->GetErrorString(&error));
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, error);
    // Compared by SysStringLen, so the exact length counts.
    EXPECT_TRUE(std::wstring(list, SysStringLen(list)) == c.client);
    EXPECT_TRUE(std::wstring(error, SysStringLen(error)) == c.client);
    SysFreeString(list);
    SysFreeString(error);
  }
}

// An outer object that counts the references that reach it.
struct Outer : IUnknown {
  // Starts at 1, the test's own reference, so each reference the inner object hands over shows as
  // 2.
  LONG references = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

TEST_F(AutomationObject, AnAggregatedObjectHandsItsReferencesToTheOuterObject) {
  Outer outer;
  // Starts non-null to show that a refused creation writes null.
  void* refused = &outer;
  // An aggregating creation may ask only for IUnknown; IDispatch is refused.
  EXPECT_EQ(CLASS_E_NOAGGREGATION,
            ServerClassFactory()->CreateInstance(&outer, IID_IDispatch, &refused));
  EXPECT_EQ(nullptr, refused);

  long before = ServerLockCount();
  IUnknown* inner = nullptr;
  ASSERT_EQ(S_OK, ServerClassFactory()->CreateInstance(&outer, IID_IUnknown,
                                                       reinterpret_cast<void**>(&inner)));
  EXPECT_EQ(before + 1, ServerLockCount());
  IMrvAirPlaybackServer* face = nullptr;
  ASSERT_EQ(S_OK,
            inner->QueryInterface(IID_IMrvAirPlaybackServer, reinterpret_cast<void**>(&face)));
  // A QueryInterface on the inner object counts on the outer object: 1 goes to 2.
  EXPECT_EQ(2, outer.references) << "the interface's reference belongs to the outer object";
  void* viaFace = nullptr;
  EXPECT_EQ(E_NOINTERFACE, face->QueryInterface(IID_IUnknown, &viaFace))
      << "questions through the interface go to the outer object";
  face->Release();
  EXPECT_EQ(1, outer.references);
  inner->Release();
  // Releasing the inner IUnknown ends the object, and its server lock goes with it.
  EXPECT_EQ(before, ServerLockCount());
}

TEST_F(AutomationObject, ObjectsCountInTheServerLockForAsLongAsTheyLive) {
  long before = ServerLockCount();
  IDispatch* second = nullptr;
  ASSERT_EQ(S_OK, ServerClassFactory()->CreateInstance(nullptr, IID_IDispatch,
                                                       reinterpret_cast<void**>(&second)));
  EXPECT_EQ(before + 1, ServerLockCount());
  ISupportErrorInfo* support = nullptr;
  ASSERT_EQ(S_OK,
            second->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)));
  // Error info is supported for the server's own interface; IDispatch gets S_FALSE.
  EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IID_IMrvAirPlaybackServer));
  EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IID_IDispatch));
  support->Release();
  // A further interface reference does not add to the lock; each object counts once.
  EXPECT_EQ(before + 1, ServerLockCount());
  second->Release();
  EXPECT_EQ(before, ServerLockCount());
  // A client lock counts like an object and is given back by the matching unlock.
  ServerClassFactory()->LockServer(TRUE);
  EXPECT_EQ(before + 1, ServerLockCount());
  ServerClassFactory()->LockServer(FALSE);
  EXPECT_EQ(before, ServerLockCount());
}

// An unlock that no lock of the client's own matches would take the lock of a live object (the
// server would end under its client) or drive the count below 0 (it would never end).
TEST_F(AutomationObject, AnUnbalancedLockServerFalseChangesNothing) {
  // Trace: creation gives +1; three unmatched unlocks leave +1; two locks give +3; three unlocks
  // take back only the two client locks, leaving +1; the release gives 0.
  long before = ServerLockCount();
  IDispatch* object = nullptr;
  ASSERT_EQ(S_OK, ServerClassFactory()->CreateInstance(nullptr, IID_IDispatch,
                                                       reinterpret_cast<void**>(&object)));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(S_OK, ServerClassFactory()->LockServer(FALSE));
  EXPECT_EQ(before + 1, ServerLockCount()) << "the object's own lock stays";
  ServerClassFactory()->LockServer(TRUE);
  ServerClassFactory()->LockServer(TRUE);
  ServerClassFactory()->LockServer(FALSE);
  ServerClassFactory()->LockServer(FALSE);
  ServerClassFactory()->LockServer(FALSE);
  EXPECT_EQ(before + 1, ServerLockCount());
  object->Release();
  EXPECT_EQ(before, ServerLockCount());
  // With no client lock left, this unlock changes nothing, and the count never goes below its
  // start.
  ServerClassFactory()->LockServer(FALSE);
  EXPECT_EQ(before, ServerLockCount());
  EXPECT_GE(ServerLockCount(), 0);
}

// Returns the member's name and, when doc is given, its documentation string. A missing string
// reads as "<null>".
std::string Name(ITypeInfo* info, MEMBERID id, std::string* doc = nullptr) {
  BSTR name = nullptr, text = nullptr;
  info->GetDocumentation(id, &name, &text, nullptr, nullptr);
  std::string n = Narrow(name);
  if (doc) *doc = Narrow(text);
  SysFreeString(name);
  SysFreeString(text);
  return n;
}

TEST_F(AutomationObject, TheTypeLibraryDescribesTheContract) {
  // The library is loaded from the program's resources; lib is released at the end of the test.
  ITypeLib* lib = LoadServerTypeLib();
  ASSERT_NE(nullptr, lib);
  TLIBATTR* libAttr = nullptr;
  ASSERT_EQ(S_OK, lib->GetLibAttr(&libAttr));
  EXPECT_TRUE(IsEqualGUID(LIBID_mrvairserver, libAttr->guid));
  EXPECT_EQ(1033u, libAttr->lcid);
  EXPECT_EQ(1, libAttr->wMajorVerNum);
  EXPECT_EQ(0, libAttr->wMinorVerNum);
  lib->ReleaseTLibAttr(libAttr);
  BSTR libName = nullptr, libDoc = nullptr;
  // Index -1 asks for the library's own documentation.
  lib->GetDocumentation(-1, &libName, &libDoc, nullptr, nullptr);
  EXPECT_EQ("mrvairserver", Narrow(libName));
  EXPECT_EQ("mrvairserver Library", Narrow(libDoc));
  SysFreeString(libName);
  SysFreeString(libDoc);

  ITypeInfo* coclass = nullptr;
  ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(CLSID_MrvAirPlaybackServer, &coclass));
  std::string doc;
  EXPECT_EQ("MrvAirPlaybackServer", Name(coclass, MEMBERID_NIL, &doc));
  EXPECT_EQ("MrvAirPlaybackServer Object", doc);
  TYPEATTR* attr = nullptr;
  coclass->GetTypeAttr(&attr);
  // Clients can create the co-class.
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
  coclass->ReleaseTypeAttr(attr);
  coclass->Release();

  // The interface as clients read it through IDispatch.
  ITypeInfo* info = nullptr;
  // GetTypeInfo index 0 gives the dispatch view of the interface.
  ASSERT_EQ(S_OK, server->GetTypeInfo(0, 0, &info));
  EXPECT_EQ("IMrvAirPlaybackServer", Name(info, MEMBERID_NIL, &doc));
  EXPECT_EQ("Dispatch interface for MrvAirPlaybackServer Object", doc);
  info->GetTypeAttr(&attr);
  EXPECT_TRUE(IsEqualGUID(IID_IMrvAirPlaybackServer, attr->guid));
  EXPECT_EQ(TKIND_DISPATCH, attr->typekind);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
  info->ReleaseTypeAttr(attr);
  // The same interface as the virtual table: what the marshaling reads, so it carries the
  // automation mark.
  HREFTYPE vtableRef = 0;
  ITypeInfo* vtable = nullptr;
  // Index -1 of a dual dispinterface gives the vtable interface it is paired with.
  ASSERT_EQ(S_OK, info->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtableRef));
  ASSERT_EQ(S_OK, info->GetRefTypeInfo(vtableRef, &vtable));
  vtable->GetTypeAttr(&attr);
  EXPECT_EQ(TKIND_INTERFACE, attr->typekind);
  EXPECT_TRUE(IsEqualGUID(IID_IMrvAirPlaybackServer, attr->guid));
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL) << std::hex << attr->wTypeFlags;
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FOLEAUTOMATION) << std::hex << attr->wTypeFlags;
  // IDispatch's seven methods, then the eleven in the order of their dispatch ids.
  EXPECT_EQ(7 * sizeof(void*) + 11 * sizeof(void*), attr->cbSizeVft);
  vtable->ReleaseTypeAttr(attr);
  for (UINT i = 0; i < 11; i++) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(S_OK, vtable->GetFuncDesc(i, &f));
    EXPECT_EQ(static_cast<MEMBERID>(i + 1), f->memid);
    // Dispid i+1 sits at slot 7+i. For example, PreparePlayback is at 7*8 = 56 bytes on 64-bit.
    EXPECT_EQ(static_cast<SHORT>((7 + i) * sizeof(void*)), f->oVft) << "dispid " << i + 1;
    vtable->ReleaseFuncDesc(f);
  }
  vtable->Release();
  // Index 0 is empty, so names[id] lines up with the dispid.
  const char* names[] = {"",
                         "PreparePlayback",
                         "StartPlayback",
                         "StopPlayback",
                         "GetState",
                         "GetFileList",
                         "GetDuration",
                         "InitServer",
                         "CloseServer",
                         "GetErrorString",
                         "GetItemDuration",
                         "GetDriverState"};
  for (DISPID id = 1; id <= 11; id++) {
    EXPECT_EQ(names[id], Name(info, id)) << "dispid " << id;
    // Widened one char at a time, which is exact because the names are ASCII.
    std::wstring wide(names[id], names[id] + std::strlen(names[id]));
    LPOLESTR asked = &wide[0];
    DISPID found = 0;
    EXPECT_EQ(S_OK, server->GetIDsOfNames(IID_NULL, &asked, 1, 0, &found));
    EXPECT_EQ(id, found) << names[id];
  }
  info->Release();

  struct {
    const char* enumeration;
    const char* member;
    int value;
  } enumerators[] = {
      {"TMrvAirPlayState", "MrvAirPlayStateNone", 0},
      {"TMrvAirPlayState", "MrvAirPlayStatePause", 3},
      {"TMrvAirPrepareState", "MrvAirPrepareStateIdle", 1},
      {"TMrvAirPrepareState", "MrvAirPrepareStateError", 4},
      {"TMrvAirDriverState", "MrvAirDriverBusy", 1},
      {"TMrvAirDriverState", "MrvAirDriverOk", 2},
  };
  for (const auto& e : enumerators) {
    std::wstring wide(e.enumeration, e.enumeration + std::strlen(e.enumeration));
    ITypeInfo* type = nullptr;
    MEMBERID memberId;
    // On input, found is the most results wanted; on output, it is how many were found.
    USHORT found = 1;
    ASSERT_EQ(S_OK, lib->FindName(&wide[0], 0, &type, &memberId, &found)) << e.enumeration;
    ASSERT_EQ(1, found) << e.enumeration;
    TYPEATTR* enumAttr = nullptr;
    type->GetTypeAttr(&enumAttr);
    EXPECT_EQ(TKIND_ENUM, enumAttr->typekind);
    // Each enumeration must have a GUID of its own, not GUID_NULL.
    EXPECT_FALSE(IsEqualGUID(GUID_NULL, enumAttr->guid)) << e.enumeration << " has its own GUID";
    bool seen = false;
    // Members are searched by name, so their order in the library does not matter.
    for (UINT i = 0; i < enumAttr->cVars; i++) {
      VARDESC* var = nullptr;
      type->GetVarDesc(i, &var);
      if (Name(type, var->memid) == e.member) {
        seen = true;
        // The member's constant is read as an I4.
        EXPECT_EQ(e.value, V_I4(var->lpvarValue)) << e.member;
      }
      type->ReleaseVarDesc(var);
    }
    EXPECT_TRUE(seen) << e.member;
    type->ReleaseTypeAttr(enumAttr);
    type->Release();
  }
  lib->Release();
}

}  // namespace
