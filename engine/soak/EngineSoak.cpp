// Soak run of the playback engine against the simulators: whole client cycles, with the process's
// threads, handles and private bytes printed every 1000 cycles, so that a leak per opening shows.
//
//   engine_soak.exe [--no-host-mixer] MEDIA [CYCLES]       default 10000 cycles
//
// A cycle: InitServer, PreparePlayback(MEDIA), GetState until Ready, StartPlayback, GetState until
// Idle, StopPlayback, CloseServer. Without MRV_SIM_CONFIG the simulated clock runs 1000 times real
// time (a 2 s item plays in 2 ms). Messages (the audio mixer's, at every opening under Wine) are
// counted, not shown. --no-host-mixer puts a host with no mixer device in place of winmm: Wine's
// mixerGetNumDevs and mixerGetDevCapsA keep about 65 bytes per call, which the audio mixer makes at
// every opening, and this separates that from the engine's own figures.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/MixerFunctions.h"
#include "board/Mrvinter.h"
#include "engine/Mrvservprepare.h"
#include "shell/App.h"

namespace {

long messages = 0;

UINT WINAPI NoDevices() { return 0; }

void CountMessage(void*, void*) {
  ++messages;
  App().messageResult = 0;
}

int Threads() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}

// Open handles. Wine answers 0 to GetProcessHandleCount, so the handle values are probed; they
// are small multiples of 4 there and on Windows.
unsigned long Handles() {
  DWORD counted = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &counted) && counted > 0) return counted;
  unsigned long handles = 0;
  for (uintptr_t value = 4; value < (1u << 20); value += 4) {
    DWORD flags;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++handles;
  }
  return handles;
}

// Committed private memory. Wine leaves PrivateUsage 0, so the address space is walked.
unsigned long long PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory) &&
      memory.PrivateUsage > 0)
    return memory.PrivateUsage;
  unsigned long long bytes = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= at) break;
    at = next;
  }
  return bytes;
}

void Report(long cycle, long failures, DWORD started) {
  std::printf(
      "%8ld  threads %3d  handles %5lu  private %11llu  failures %ld  messages %ld  %.1f s\n",
      cycle, Threads(), Handles(), PrivateBytes(), failures, messages,
      (GetTickCount() - started) / 1000.0);
  std::fflush(stdout);
}

// Polls GetState until test says the state is reached; false after 10 s.
template <class Test>
bool PollUntil(MrvServPrepare& engine, Test test) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000;) {
    aPlayState play;
    aPrepareState prepare;
    engine.GetState(&play, &prepare);
    if (test(play, prepare)) return true;
    Sleep(0);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  aMixerFunctions noHostMixer = SystemMixerFunctions();
  noHostMixer.GetNumDevs = NoDevices;
  if (argc > 1 && std::string(argv[1]) == "--no-host-mixer") {
    SetMixerFunctions(&noHostMixer);
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: engine_soak [--no-host-mixer] MEDIA [CYCLES]\n");
    return 2;
  }
  const char* media = argv[1];
  long cycles = argc > 2 ? std::atol(argv[2]) : 10000;
  std::string config;
  char existing[MAX_PATH];
  if (GetEnvironmentVariableA("MRV_SIM_CONFIG", existing, MAX_PATH) == 0) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    config = std::string(temp) + "engine-soak-" + std::to_string(GetCurrentProcessId()) + ".cfg";
    FILE* f = std::fopen(config.c_str(), "wb");
    if (!f) return 1;
    std::fputs("clock.scale = 1000\n", f);
    std::fclose(f);
    SetEnvironmentVariableA("MRV_SIM_CONFIG", config.c_str());
  }
  App().callMessWait.node->listeners.AddExclusive(CountMessage, nullptr);

  MirvaneInterface binding;
  MrvServPrepare engine;
  long failures = 0;
  DWORD started = GetTickCount();
  Report(0, failures, started);
  for (long cycle = 1; cycle <= cycles; ++cycle) {
    engine.InitServer(32);
    engine.PreparePlayback(media);
    bool ok = PollUntil(engine, [](aPlayState, aPrepareState p) { return p != kPreparePreparing; });
    aPlayState play;
    aPrepareState prepare;
    engine.GetState(&play, &prepare);
    ok = ok && prepare == kPrepareReady;
    if (ok) {
      engine.StartPlayback();
      ok = PollUntil(engine, [](aPlayState p, aPrepareState) { return p == kPlayIdle; });
    }
    if (!ok && ++failures <= 5) {
      aStrd text = engine.GetErrorString();
      std::printf("cycle %ld failed: %.*s\n", cycle, int(text.length), text.data);
    }
    engine.StopPlayback();
    engine.CloseServer();
    // The first cycle loads what every later one uses (COM, the simulators): the baseline.
    if (cycle == 1 || cycle % 1000 == 0) Report(cycle, failures, started);
  }
  if (!config.empty()) DeleteFileA(config.c_str());
  return failures == 0 ? 0 : 1;
}
