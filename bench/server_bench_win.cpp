// The server's costs seen from a client in another process, under Wine: GetState round trips
// against a method of the same server that does nothing, early- and late-bound; activation of a
// server that is not running against one that is; and the bad-input run (odd names and sizes,
// random calls) with the server's handles and private bytes before and after.
//
//   server_bench.exe calls [N]          GetState vs StopPlayback (refused: nothing plays), N each
//   server_bench.exe activation [N]     N cold starts (each waits for the server to end), N warm
//   server_bench.exe bad-input MEDIA    the odd arguments, each with what it answered
//   server_bench.exe random N SEED MEDIA   N calls of every method in a random order
//   server_bench.exe usage              handles and private bytes of the running server
//   server_bench.exe soak N CLIP [local]   N whole rounds through COM, the server's (and with
//                                       local the Play Server process's) figures every 1000
//   server_bench.exe gap FOLDER PROJECT the longest wait of a client polling GetState while
//                                       another lists FOLDER, then reads PROJECT's duration
//   server_bench.exe deaths N CLIP      N Play Server processes killed while an item plays, the
//                                       server's figures every 10, then a whole round
//   server_bench.exe bare-deaths [N]    the same deaths seen by a bare client of one object
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/soak/ProcessFigures.h"
#include "engine/Mrvplayserverlib.h"
#include "server/Mrvairserver_tlb.h"
#include "testing/TmlWriter.h"

namespace {

double Now() {
  static LARGE_INTEGER frequency = {};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(frequency.QuadPart);
}

// The id of a running process of that program (the last one listed), 0 when none runs.
DWORD ProcessNamed(const wchar_t* exe) {
  DWORD id = 0;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry))
    if (lstrcmpiW(entry.szExeFile, exe) == 0) id = entry.th32ProcessID;
  CloseHandle(snap);
  return id;
}

DWORD ServerProcess() { return ProcessNamed(L"mrvairserver.exe"); }

IMrvAirPlaybackServer* Activate() {
  IMrvAirPlaybackServer* s = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_MrvAirPlaybackServer, nullptr, CLSCTX_LOCAL_SERVER,
                                IID_IMrvAirPlaybackServer, reinterpret_cast<void**>(&s));
  if (FAILED(hr)) {
    std::printf("activation failed: 0x%08lX\n", static_cast<unsigned long>(hr));
    return nullptr;
  }
  return s;
}

bool WaitServerGone(double limit) {
  double until = Now() + limit;
  while (Now() < until) {
    if (!ServerProcess()) return true;
    Sleep(20);
  }
  return false;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// --- calls ---------------------------------------------------------------------------------

// One early-bound call of the kind: GetState (true) or StopPlayback (false).
HRESULT EarlyCall(IMrvAirPlaybackServer* s, bool getState) {
  if (!getState) return s->StopPlayback();
  TMrvAirPlayState play;
  TMrvAirPrepareState prepare;
  return s->GetState(&play, &prepare);
}

// The same through IDispatch as a script calls it: by DISPID, out arguments as references to
// variants.
HRESULT LateCall(IDispatch* d, bool getState) {
  VARIANT values[2], refs[2];
  for (int i = 0; i < 2; i++) {
    VariantInit(&values[i]);
    V_VT(&refs[i]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&refs[i]) = &values[i];
  }
  DISPPARAMS params = {getState ? refs : nullptr, nullptr, getState ? 2u : 0u, 0};
  HRESULT hr =
      d->Invoke(getState ? 4 : 3, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  VariantClear(&values[0]);
  VariantClear(&values[1]);
  return hr;
}

int Calls(int n) {
  IMrvAirPlaybackServer* s = Activate();
  if (!s) return 1;
  IDispatch* d = nullptr;
  s->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
  s->InitServer(32);  // open and idle: GetState asks no timeline, StopPlayback is refused
  const int blocks = 20;
  int per = std::max(1, n / blocks);
  for (int late = 0; late < 2; late++) {
    // Blocks of each kind in turn, so that a drift of the machine's speed falls on both alike.
    std::vector<double> state, nothing, ratios;
    for (int w = 0; w < 200; w++) EarlyCall(s, true);
    for (int b = 0; b < blocks; b++) {
      for (int kind = 0; kind < 2; kind++) {
        bool getState = (b + kind) % 2 == 0;
        double t0 = Now();
        for (int i = 0; i < per; i++) {
          HRESULT hr = late ? LateCall(d, getState) : EarlyCall(s, getState);
          if (FAILED(hr)) {
            std::printf("call failed: 0x%08lX\n", static_cast<unsigned long>(hr));
            return 1;
          }
        }
        double us = (Now() - t0) / per * 1e6;
        (getState ? state : nothing).push_back(us);
      }
      ratios.push_back(state.back() / nothing.back());
    }
    double a = Median(state), b = Median(nothing);
    double fastA = *std::min_element(state.begin(), state.end());
    double fastB = *std::min_element(nothing.begin(), nothing.end());
    std::printf(
        "%s: GetState %.1f us, StopPlayback (does nothing) %.1f us per call (medians);"
        " ratio %.3f (median of %d adjacent pairs of blocks of %d calls each); fastest"
        " blocks %.1f vs %.1f us, ratio %.3f\n",
        late ? "late-bound (IDispatch::Invoke by DISPID, variant references)"
             : "early-bound (virtual table)",
        a, b, Median(ratios), blocks, per, fastA, fastB, fastA / fastB);
  }
  s->CloseServer();
  d->Release();
  s->Release();
  return 0;
}

int Activation(int n) {
  if (ServerProcess()) {
    std::printf("a server is running already: cold starts need none\n");
    return 1;
  }
  std::vector<double> cold, warm;
  for (int i = 0; i < n; i++) {
    double t0 = Now();
    IMrvAirPlaybackServer* first = Activate();
    if (!first) return 1;
    cold.push_back(Now() - t0);
    for (int k = 0; k < 5; k++) {
      t0 = Now();
      IMrvAirPlaybackServer* second = Activate();
      if (!second) return 1;
      warm.push_back(Now() - t0);
      second->Release();
    }
    first->Release();
    if (!WaitServerGone(10)) {
      std::printf("the server did not end after the last release\n");
      return 1;
    }
  }
  std::printf("activation, server not running: median %.0f ms (min %.0f, max %.0f, %d starts)\n",
              Median(cold) * 1e3, *std::min_element(cold.begin(), cold.end()) * 1e3,
              *std::max_element(cold.begin(), cold.end()) * 1e3, n);
  std::printf("activation, server running: median %.2f ms (min %.2f, max %.2f, %zu activations)\n",
              Median(warm) * 1e3, *std::min_element(warm.begin(), warm.end()) * 1e3,
              *std::max_element(warm.begin(), warm.end()) * 1e3, warm.size());
  return 0;
}

// --- bad input -------------------------------------------------------------------------------

std::string Narrow(BSTR b) {
  std::string s;
  UINT n = b ? SysStringLen(b) : 0;
  for (UINT i = 0; i < n && i < 120; i++) s += b[i] >= 32 && b[i] < 127 ? char(b[i]) : '.';
  if (n > 120) s += "...";
  for (char& c : s) {
    if (c == '\n' || c == '\r') c = '|';
  }
  return s;
}

struct aBadName {
  const char* what;
  std::wstring name;
  bool null;
};

int BadInput(const std::wstring& media) {
  IMrvAirPlaybackServer* s = Activate();
  if (!s) return 1;
  int wrong = 0;
  auto Expect = [&](bool ok, const char* what) {
    if (!ok) {
      std::printf("  NOT AS EXPECTED: %s\n", what);
      wrong++;
    }
  };
  auto State = [&](TMrvAirPlayState& p, TMrvAirPrepareState& q) {
    double until = Now() + 10;
    do {
      if (FAILED(s->GetState(&p, &q))) return false;
      if (q != MrvAirPrepareStatePreparing) return true;
      Sleep(10);
    } while (Now() < until);
    return true;
  };
  const aBadName names[] = {
      {"a null string", L"", true},
      {"an empty name", L"", false},
      {"a 1 MB name", std::wstring(1 << 20, L'x') + L".avi", false},
      {"Cyrillic", media + L"\u043a\u043b\u0438\u043f.avi", false},
      {"CJK", media + L"\u6620\u50cf.tml", false},
      {"an emoji outside the code page", media + L"\U0001F3AC.avi", false},
      {"a 300-byte path", media + std::wstring(300 - media.size() - 4, L'd') + L".avi", false},
      {"a folder that does not exist", L"Z:\\no\\such\\folder\\clip.avi", false},
      {"a NUL in the middle", media + L"clip.avi" + std::wstring(1, L'\0') + L".tml", false},
  };
  std::printf("PreparePlayback / GetItemDuration / GetFileList with odd names (engine open):\n");
  s->InitServer(32);
  for (const aBadName& n : names) {
    BSTR b = n.null ? nullptr : SysAllocStringLen(n.name.data(), UINT(n.name.size()));
    HRESULT prepare = s->PreparePlayback(b);
    TMrvAirPlayState p = MrvAirPlayStateNone;
    TMrvAirPrepareState q = MrvAirPrepareStateNone;
    bool answered = State(p, q);
    BSTR error = nullptr;
    HRESULT errorHr = s->GetErrorString(&error);
    double seconds = 77;
    HRESULT item = s->GetItemDuration(b, &seconds);
    BSTR list = nullptr;
    HRESULT listHr = s->GetFileList(b, &list);
    std::printf("  %-32s prepare 0x%08lX -> %s; duration %g; list %u chars; error: %s\n", n.what,
                static_cast<unsigned long>(prepare),
                q == MrvAirPrepareStateError   ? "Error"
                : q == MrvAirPrepareStateReady ? "Ready"
                                               : "other",
                seconds, list ? SysStringLen(list) : 0u, Narrow(error).c_str());
    Expect(prepare == S_OK && errorHr == S_OK && item == S_OK && listHr == S_OK, "S_OK");
    Expect(answered && q == MrvAirPrepareStateError, "prepare state Error");
    Expect(error && SysStringLen(error) > 0, "an error text");
    Expect(seconds == -1, "duration -1");
    Expect(list != nullptr, "a list (a valid string)");
    SysFreeString(error);
    SysFreeString(list);
    SysFreeString(b);
  }
  std::printf("InitServer with odd sizes:\n");
  for (int memMg : {0, -1, 1000000, 32}) {
    HRESULT hr = s->InitServer(memMg);
    TMrvAirPlayState p = MrvAirPlayStateNone;
    TMrvAirPrepareState q = MrvAirPrepareStateNone;
    s->GetState(&p, &q);
    BSTR clip = SysAllocString((media + L"clip.avi").c_str());
    s->PreparePlayback(clip);
    SysFreeString(clip);
    TMrvAirPrepareState q2 = MrvAirPrepareStateNone;
    State(p, q2);
    std::printf("  InitServer(%d): 0x%08lX, states %d %d, clip.avi then prepares to %d\n", memMg,
                static_cast<unsigned long>(hr), p, q, q2);
    Expect(hr == S_OK && q == MrvAirPrepareStateIdle, "the engine opens");
    Expect(q2 == MrvAirPrepareStateReady, "an item prepares");
  }
  s->CloseServer();
  s->Release();
  std::printf("bad input: %d results not as expected\n", wrong);
  return wrong ? 1 : 0;
}

int Random(int n, unsigned seed, const std::wstring& media) {
  IMrvAirPlaybackServer* s = Activate();
  if (!s) return 1;
  std::mt19937 random(seed);
  const std::wstring items[] = {media + L"clip.avi", media + L"wide.avi", media + L"missing.avi",
                                media, L""};
  int failed = 0, counts[12] = {};
  double t0 = Now();
  for (int i = 0; i < n; i++) {
    int method = 1 + int(random() % 11);
    // Opening costs a Play Server connection and a thread: a tenth of the share of the others.
    if ((method == 7 || method == 8) && random() % 10) method = 4;
    counts[method]++;
    const std::wstring& item = items[random() % 5];
    BSTR name = SysAllocStringLen(item.data(), UINT(item.size()));
    BSTR text = nullptr;
    double seconds = 0;
    TMrvAirPlayState p;
    TMrvAirPrepareState q;
    TMrvAirDriverState d;
    HRESULT hr = S_OK;
    switch (method) {
      case 1:
        hr = s->PreparePlayback(name);
        break;
      case 2:
        hr = s->StartPlayback();
        break;
      case 3:
        hr = s->StopPlayback();
        break;
      case 4:
        hr = s->GetState(&p, &q);
        break;
      case 5:
        hr = s->GetFileList(name, &text);
        break;
      case 6:
        hr = s->GetDuration(&seconds);
        break;
      case 7:
        hr = s->InitServer(32);
        break;
      case 8:
        hr = s->CloseServer();
        break;
      case 9:
        hr = s->GetErrorString(&text);
        break;
      case 10:
        hr = s->GetItemDuration(name, &seconds);
        break;
      case 11:
        hr = s->GetDriverState(&d);
        break;
    }
    if (hr != S_OK) failed++;
    SysFreeString(text);
    SysFreeString(name);
  }
  double took = Now() - t0;
  s->CloseServer();
  TMrvAirPlayState p = MrvAirPlayStateIdle;
  TMrvAirPrepareState q = MrvAirPrepareStateIdle;
  HRESULT last = s->GetState(&p, &q);
  s->Release();
  std::printf("random: %d calls (seed %u) in %.1f s, %d not S_OK; per method:", n, seed, took,
              failed);
  for (int m = 1; m <= 11; m++) std::printf(" %d", counts[m]);
  std::printf("; still answering: %s\n", last == S_OK && p == 0 && q == 0 ? "yes" : "NO");
  return failed || last != S_OK ? 1 : 0;
}

// The handles a process holds, from the system's handle list (Wine answers 0 to
// GetProcessHandleCount for another process); -1 when the list cannot be had.
long HandleCount(DWORD id) {
  typedef LONG(NTAPI * Query)(ULONG, void*, ULONG, ULONG*);
  Query query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  struct Entry {  // SYSTEM_HANDLE_TABLE_ENTRY_INFO_EX
    void* object;
    ULONG_PTR process;
    ULONG_PTR handle;
    ULONG access;
    USHORT creatorBackTrace;
    USHORT type;
    ULONG attributes;
    ULONG reserved;
  };
  struct Table {
    ULONG_PTR count;
    ULONG_PTR reserved;
    Entry entries[1];
  };
  std::vector<char> buffer(1 << 20);
  for (int tries = 0; tries < 6; tries++) {
    ULONG needed = 0;
    LONG status = query(64, buffer.data(), ULONG(buffer.size()), &needed);  // extended list
    if (status == 0) {
      const Table* table = reinterpret_cast<const Table*>(buffer.data());
      long n = 0;
      for (ULONG_PTR i = 0; i < table->count; i++) n += table->entries[i].process == id;
      return n;
    }
    buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
  }
  return -1;
}

// --- the GetState gap during slow file work -----------------------------------------------

struct Poller {
  volatile LONG stop = 0;
  double longest = 0;  // seconds between two answers
  long calls = 0;
  long over50 = 0;  // gaps over 50 ms
};

DWORD WINAPI Poll(void* data) {
  Poller* p = static_cast<Poller*>(data);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IMrvAirPlaybackServer* s = Activate();
  if (s) {
    double last = Now();
    while (!p->stop) {
      TMrvAirPlayState play;
      TMrvAirPrepareState prepare;
      s->GetState(&play, &prepare);
      double now = Now();
      // The first answers include the proxy's own set-up: not a gap of the server's.
      if (p->calls > 50) {
        p->longest = std::max(p->longest, now - last);
        if (now - last > 0.05) p->over50++;
      }
      last = now;
      p->calls++;
    }
    s->Release();
  }
  CoUninitialize();
  return 0;
}

// Runs the slow call while another client polls; prints the call's time and the longest gap.
template <class Call>
void Measure(IMrvAirPlaybackServer* s, const char* what, Call call) {
  Poller poller;
  HANDLE thread = CreateThread(nullptr, 0, Poll, &poller, 0, nullptr);
  Sleep(1500);  // the poller's activation, then a baseline
  double baseline = poller.longest;
  long baselineOver = poller.over50;
  poller.longest = 0;
  poller.over50 = 0;
  long before = poller.calls;
  double t0 = Now();
  std::string result = call(s);
  double took = Now() - t0;
  Sleep(200);
  poller.stop = 1;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  std::printf(
      "%-34s %7.3f s  %-14s longest GetState gap %6.1f ms, %ld over 50 ms in %ld calls"
      " (idle before: %.1f ms, %ld over 50 ms)\n",
      what, took, result.c_str(), poller.longest * 1e3, poller.over50, poller.calls - before,
      baseline * 1e3, baselineOver);
}

int Gap(const std::wstring& folder, const std::string& project) {
  // The project: a million 40 ms clips of one video file, one after the other.
  TmlProjectTable table;
  table.clips.reserve(1000000);
  for (int32_t i = 0; i < 1000000; i++) {
    TmlClip clip;
    clip.start = i * 40;
    clip.end = i * 40 + 40;
    clip.videoTrack = 0;
    clip.video = "clip.avi";
    table.clips.push_back(clip);
  }
  if (!WriteBytes(project, table.Build())) {
    std::printf("cannot write %s\n", project.c_str());
    return 1;
  }
  IMrvAirPlaybackServer* s = Activate();
  if (!s) return 1;
  Measure(s, "GetFileList (the folder)", [&](IMrvAirPlaybackServer* server) {
    BSTR f = SysAllocString(folder.c_str());
    BSTR list = nullptr;
    server->GetFileList(f, &list);
    long names = 0;
    for (UINT i = 0; list && i < SysStringLen(list); i++) names += list[i] == L'\n';
    SysFreeString(f);
    SysFreeString(list);
    return std::to_string(names) + " names";
  });
  Measure(s, "GetItemDuration (1M-clip project)", [&](IMrvAirPlaybackServer* server) {
    std::wstring wide(project.begin(), project.end());
    BSTR name = SysAllocString(wide.c_str());
    double seconds = 0;
    server->GetItemDuration(name, &seconds);
    SysFreeString(name);
    char text[40];
    std::snprintf(text, sizeof text, "%.0f s", seconds);
    return std::string(text);
  });
  s->Release();
  return 0;
}

// --- the soak: whole rounds through COM -----------------------------------------------------

void PrintFigures(int round, const wchar_t* exe, const char* label) {
  DWORD id = ProcessNamed(exe);
  HANDLE h = id ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id) : nullptr;
  if (!h) {
    std::printf("%7d  %-12s no process\n", round, label);
    return;
  }
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(h, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
  std::printf("%7d  %-12s process %5lu  threads %3d  handles %4ld  private bytes %11zu\n", round,
              label, static_cast<unsigned long>(id), enginefigures::Threads(id), HandleCount(id),
              static_cast<size_t>(memory.PagefileUsage));
  std::fflush(stdout);
  CloseHandle(h);
}

// Polls GetState until the state the member names leaves from; false after 10 s.
bool WaitLeaves(IMrvAirPlaybackServer* s, bool play, int from) {
  for (double until = Now() + 10; Now() < until;) {
    TMrvAirPlayState p = TMrvAirPlayState(0);
    TMrvAirPrepareState q = TMrvAirPrepareState(0);
    if (FAILED(s->GetState(&p, &q))) return false;
    if ((play ? int(p) : int(q)) != from) return true;
  }
  return false;
}

int Soak(int rounds, const std::wstring& clip, bool local) {
  // With the Play Server in a process of its own, a reference held here keeps that process for
  // the whole soak (it would otherwise end with every CloseServer and start again, 1 s each).
  IUnknown* holder = nullptr;
  if (local && FAILED(CoCreateInstance(CLSID_MrvPlayServer, nullptr, CLSCTX_LOCAL_SERVER,
                                       IID_IUnknown, reinterpret_cast<void**>(&holder)))) {
    std::printf("no Play Server of its own\n");
    return 1;
  }
  IMrvAirPlaybackServer* s = Activate();
  if (!s) return 1;
  BSTR name = SysAllocString(clip.c_str());
  int failures = 0;
  double t0 = Now();
  std::printf("  round  process\n");
  for (int round = 1; round <= rounds; round++) {
    s->InitServer(32);
    s->PreparePlayback(name);
    TMrvAirPlayState p;
    TMrvAirPrepareState q = TMrvAirPrepareState(0);
    bool ok = WaitLeaves(s, false, 2);
    s->GetState(&p, &q);
    ok = ok && q == 3;
    if (ok) {
      s->StartPlayback();
      ok = WaitLeaves(s, true, 2);
    }
    if (!ok && failures++ == 0) {
      BSTR text = nullptr;
      s->GetErrorString(&text);
      s->GetState(&p, &q);
      std::printf("round %d failed in states %d %d: %ls\n", round, int(p), int(q),
                  text ? text : L"");
      SysFreeString(text);
    }
    s->CloseServer();
    if (round == 1 || round % 1000 == 0) {
      PrintFigures(round, L"mrvairserver.exe", "server");
      if (local) PrintFigures(round, L"Mrvplayserver.exe", "Play Server");
    }
  }
  std::printf("%d rounds in %.0f s, %d failed\n", rounds, Now() - t0, failures);
  SysFreeString(name);
  s->Release();
  if (holder) holder->Release();
  return failures ? 1 : 0;
}

// --- deaths: the Play Server's process killed, again and again ----------------------------

// Ends the service control manager's RpcSs and waits until it has stopped. Windows drops a dead
// server's class registrations; Wine's rpcss keeps them (activation then finds the dead process)
// until it ends, and COM starts it again at the next activation.
bool EndRpcss() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE rpcss =
      manager ? OpenServiceW(manager, L"RpcSs", SERVICE_STOP | SERVICE_QUERY_STATUS) : nullptr;
  bool stopped = false;
  if (rpcss) {
    SERVICE_STATUS status = {};
    ControlService(rpcss, SERVICE_CONTROL_STOP, &status);
    for (double until = Now() + 10; !stopped && Now() < until; Sleep(20))
      stopped = QueryServiceStatus(rpcss, &status) && status.dwCurrentState == SERVICE_STOPPED;
    CloseServiceHandle(rpcss);
  }
  if (manager) CloseServiceHandle(manager);
  return stopped;
}

// Kills the Play Server's process and waits until it is gone; false when there was none.
bool KillPlayServer() {
  DWORD id = ProcessNamed(L"Mrvplayserver.exe");
  HANDLE h = id ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id) : nullptr;
  if (!h) return false;
  bool gone = TerminateProcess(h, 9) && WaitForSingleObject(h, 10000) == WAIT_OBJECT_0;
  CloseHandle(h);
  return gone;
}

// N times: open, prepare, start, kill the Play Server, then GetState until the item is off air
// and CloseServer, each call timed; the server's figures after the first death and every tenth;
// then a whole round with a new Play Server.
int Deaths(int deaths, const std::wstring& clip) {
  // A server of this run, started with this run's settings.
  if (!WaitServerGone(30)) std::printf("an earlier server still runs\n");
  IMrvAirPlaybackServer* s = Activate();
  if (!s) return 1;
  BSTR name = SysAllocString(clip.c_str());
  // What went wrong, for the first failure: the step, the states and the server's text.
  std::string failed;
  auto Fail = [&](const char* step) {
    TMrvAirPlayState p = TMrvAirPlayState(0);
    TMrvAirPrepareState q = TMrvAirPrepareState(0);
    s->GetState(&p, &q);
    BSTR text = nullptr;
    s->GetErrorString(&text);
    char line[600];
    std::snprintf(line, sizeof line, "%s (states %d %d): %ls", step, int(p), int(q),
                  text ? text : L"");
    SysFreeString(text);
    failed = line;
    return false;
  };
  auto Round = [&](bool kill, double& longest) {
    s->InitServer(32);
    TMrvAirPlayState p = TMrvAirPlayState(0);
    TMrvAirPrepareState q = TMrvAirPrepareState(0);
    if (FAILED(s->GetState(&p, &q)) || p != 1) return Fail("InitServer");
    s->PreparePlayback(name);
    if (!WaitLeaves(s, false, 2) || FAILED(s->GetState(&p, &q)) || q != 3) return Fail("prepare");
    s->StartPlayback();
    if (kill && !KillPlayServer()) return Fail("no Play Server process to kill");
    double t = Now();
    if (!WaitLeaves(s, true, 2)) return Fail("the item stays on air");
    longest = std::max(longest, Now() - t);
    t = Now();
    s->CloseServer();
    longest = std::max(longest, Now() - t);
    return true;
  };
  double t0 = Now(), longest = 0;
  int failures = 0;
  std::printf("  death  process\n");
  for (int death = 1; death <= deaths; death++) {
    bool ok = Round(true, longest);
    if (!EndRpcss() && ok) ok = Fail("rpcss did not end");
    if (!ok) {
      s->CloseServer();
      if (failures++ == 0) std::printf("death %d: %s\n", death, failed.c_str());
    }
    if (death == 1 || death % 10 == 0) PrintFigures(death, L"mrvairserver.exe", "server");
  }
  double unused = 0;
  bool after = Round(false, unused);
  if (!after) std::printf("the round after the deaths: %s\n", failed.c_str());
  std::printf(
      "%d deaths in %.0f s, %d failed; the longest call after a death took %.0f ms; "
      "the round after them %s\n",
      deaths, Now() - t0, failures, longest * 1000, after ? "played" : "FAILED");
  SysFreeString(name);
  s->Release();
  return failures || !after ? 1 : 0;
}

// The same deaths seen by a bare client of one Play Server object (create, one call, the kill,
// two calls that fail, the release): the handles Wine's COM keeps per dead server by itself.
int BareDeaths(int deaths) {
  unsigned long first = 0;
  for (int death = 1; death <= deaths; death++) {
    IMrvPlayServer* ps = nullptr;
    if (FAILED(CoCreateInstance(CLSID_MrvPlayServer, nullptr, CLSCTX_LOCAL_SERVER,
                                IID_IMrvPlayServer, reinterpret_cast<void**>(&ps)))) {
      std::printf("death %d: no Play Server\n", death);
      return 1;
    }
    long ready = 0;
    ps->GetReady(&ready);
    bool killed = KillPlayServer();
    ps->GetReady(&ready);
    ps->GetReady(&ready);
    ps->Release();
    if (!killed || !EndRpcss()) {
      std::printf("death %d: the kill failed\n", death);
      return 1;
    }
    if (death == 1) first = enginefigures::Handles();
  }
  unsigned long last = enginefigures::Handles();
  std::printf("a bare client: handles %lu after the first death, %lu after %d (%.1f a death)\n",
              first, last, deaths, deaths > 1 ? double(last - first) / (deaths - 1) : 0.0);
  return 0;
}

int Usage() {
  DWORD id = ServerProcess();
  HANDLE h = id ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id) : nullptr;
  if (!h) {
    std::printf("no server process to measure\n");
    return 1;
  }
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(h, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
  std::printf("server process %lu: %ld handles, %zu KiB committed, %zu KiB working set\n",
              static_cast<unsigned long>(id), HandleCount(id),
              static_cast<size_t>(memory.PagefileUsage / 1024),
              static_cast<size_t>(memory.WorkingSetSize / 1024));
  CloseHandle(h);
  return 0;
}

// A command-line argument as a wide string; a folder's gets its trailing backslash.
std::wstring Wide(const char* text, bool folder = true) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, &w[0], n);
  if (folder && !w.empty() && w.back() != L'\\') w += L'\\';
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc < 2) {
    std::printf(
        "usage: server_bench calls [N] | activation [N] | bad-input MEDIA |"
        " random N SEED MEDIA | usage | gap FOLDER PROJECT | soak N CLIP [local] |"
        " deaths N CLIP | bare-deaths [N]\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::string mode = argv[1];
  int rc = 2;
  if (mode == "calls") rc = Calls(argc > 2 ? std::atoi(argv[2]) : 20000);
  if (mode == "activation") rc = Activation(argc > 2 ? std::atoi(argv[2]) : 5);
  if (mode == "bad-input" && argc > 2) rc = BadInput(Wide(argv[2]));
  if (mode == "random" && argc > 4)
    rc = Random(std::atoi(argv[2]), unsigned(std::atoi(argv[3])), Wide(argv[4]));
  if (mode == "usage") rc = Usage();
  if (mode == "soak" && argc > 3)
    rc =
        Soak(std::atoi(argv[2]), Wide(argv[3], false), argc > 4 && std::string(argv[4]) == "local");
  if (mode == "gap" && argc > 3) rc = Gap(Wide(argv[2]), argv[3]);
  if (mode == "bare-deaths") rc = BareDeaths(argc > 2 ? std::atoi(argv[2]) : 100);
  if (mode == "deaths" && argc > 3) rc = Deaths(std::atoi(argv[2]), Wide(argv[3], false));
  CoUninitialize();
  return rc;
}
