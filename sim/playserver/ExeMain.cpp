// The simulated Play Server as a local server: "/RegServer" and "/UnregServer" change the
// registration; started by COM ("-Embedding"), it serves its class objects in the multi-threaded
// apartment (its objects are internally locked) until the last object and lock are gone.
#include <windows.h>
#include <ole2.h>

#include <cwchar>
#include <string>

#include "engine/Mrvplayserverlib.h"
#include "sim/playserver/Counted.h"
#include "sim/playserver/Module.h"

namespace {

HANDLE finished = nullptr;

// Objects and locks in COM's server process count: the last release suspends the class objects
// (no activation can arrive after it) and ends the process.
void CountChange(int change) {
  if (change > 0) {
    CoAddRefServerProcess();
  } else if (CoReleaseServerProcess() == 0) {
    SetEvent(finished);
  }
}

bool HasSwitch(const wchar_t* line, const wchar_t* name) {
  std::wstring text(line);
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  std::wstring n(name);
  for (wchar_t& c : n) c = static_cast<wchar_t>(towlower(c));
  for (const wchar_t* lead : {L"/", L"-"})
    if (text.find(lead + n) != std::wstring::npos) return true;
  return false;
}

// The proxy and stub come from the DLL beside the exe.
std::wstring ProxyDll() {
  std::wstring path = mrvsim::ModulePath();
  size_t slash = path.find_last_of(L"\\/");
  return (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) +
         L"Mrvplayserver.dll";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  mrvsim::SetModule(instance);
  const wchar_t* line = GetCommandLineW();
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
  int code = 0;
  if (HasSwitch(line, L"RegServer")) {
    code = FAILED(mrvsim::RegisterClasses(true, ProxyDll())) ? 2 : 0;
  } else if (HasSwitch(line, L"UnregServer")) {
    code = FAILED(mrvsim::UnregisterClasses(true)) ? 2 : 0;
  } else if (HasSwitch(line, L"Embedding") || HasSwitch(line, L"Automation")) {
    finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    mrvsim::ObjectCountHook = CountChange;
    mrvsim::LockHook = CountChange;
    DWORD server = 0, movie = 0;
    HRESULT a =
        CoRegisterClassObject(CLSID_MrvPlayServer, mrvsim::ServerClassFactory(),
                              CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED, &server);
    HRESULT b =
        CoRegisterClassObject(CLSID_MrvPlayMovie, mrvsim::MovieClassFactory(), CLSCTX_LOCAL_SERVER,
                              REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED, &movie);
    if (SUCCEEDED(a) && SUCCEEDED(b) && SUCCEEDED(CoResumeClassObjects())) {
      // Started for a client that is about to connect; one that never does leaves after a minute.
      if (WaitForSingleObject(finished, 60000) == WAIT_TIMEOUT && mrvsim::LiveObjects() == 0) {
        CoSuspendClassObjects();
      } else {
        WaitForSingleObject(finished, INFINITE);
      }
    } else {
      code = 3;
    }
    if (server) CoRevokeClassObject(server);
    if (movie) CoRevokeClassObject(movie);
  }
  CoUninitialize();
  return code;
}
