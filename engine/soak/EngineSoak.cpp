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

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/MixerFunctions.h"
#include "board/Mrvinter.h"
#include "engine/Mrvservprepare.h"
#include "engine/soak/ProcessFigures.h"
#include "shell/App.h"

namespace {

long messages = 0;

UINT WINAPI NoDevices() { return 0; }

void CountMessage(void*, void*) {
  ++messages;
  App().messageResult = 0;
}

void Report(long cycle, long failures, DWORD started) {
  std::printf(
      "%8ld  threads %3d  handles %5lu  private %11llu  failures %ld  messages %ld  %.1f s\n",
      cycle, enginefigures::Threads(), enginefigures::Handles(), enginefigures::PrivateBytes(),
      failures, messages, (GetTickCount() - started) / 1000.0);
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
