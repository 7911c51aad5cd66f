// Latency of the playback engine on Windows (run under Wine) against the simulated Play Server:
// PreparePlayback to Ready as a client polling GetState sees it, against the same Play Server calls
// made directly, interleaved round by round; and GetState itself, idle and while an item plays.
//
//   engine_latency_bench.exe MEDIA [ROUNDS]       default 200 rounds
//
// The engine's own part is the per-round difference (median and 90th percentile): the
// worker's wake-up, the flags and the polling. Goal: under 2 ms beyond the simulator.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/Mrvinter.h"
#include "engine/Mrvservprepare.h"
#include "shell/App.h"

namespace {

void Quiet(void*, void*) { App().messageResult = 0; }

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(frequency.QuadPart);
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The build's calls as the worker makes them, made directly on the calling thread.
bool DirectBuild(IMrvPlayServer* server, IMrvPlayTimeline* timeline, BSTR name) {
  IMrvPlaySuperClip* clip = nullptr;
  IMrvPlayMovie* movie = nullptr;
  bool ok = server->GetFilmSuperClip(4147, 2, &clip) == S_OK && clip &&
            CreatePlayMovie(&movie) == S_OK && movie->MovieOpenFile(name) == S_OK;
  if (ok) {
    long width = 0, height = 0;
    double seconds = 0, rate = 0;
    movie->MovieGetInfo(0, 0, &width, &height, &seconds, 0, &rate, 0);
    ok = clip->ClipAddMovie(movie) == S_OK && timeline->TLineReset(0) == S_OK &&
         timeline->TLineAddSuperClip(clip) == S_OK && timeline->TLineSetState(2) == S_OK;
  }
  ReleaseRef(movie);
  ReleaseRef(clip);
  return ok;
}

void Line(const char* what, const std::vector<double>& seconds) {
  std::printf("%-34s median %10.3f us   p90 %10.3f us\n", what, Percentile(seconds, 0.5) * 1e6,
              Percentile(seconds, 0.9) * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: engine_latency_bench MEDIA [ROUNDS]\n");
    return 2;
  }
  const char* media = argv[1];
  int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string config =
      std::string(temp) + "engine-bench-" + std::to_string(GetCurrentProcessId()) + ".cfg";
  FILE* f = std::fopen(config.c_str(), "wb");
  if (!f) return 1;
  std::fputs("clock.scale = 0\n", f);  // a started item never runs out
  std::fclose(f);
  SetEnvironmentVariableA("MRV_SIM_CONFIG", config.c_str());
  SetEnvironmentVariableA("MRV_SIM_JOURNAL", nullptr);
  App().callMessWait.node->listeners.AddExclusive(Quiet, nullptr);

  MirvaneInterface binding;
  MrvServPrepare engine;
  engine.InitServer(32);
  IMrvPlayTimeline* own = nullptr;
  if (!engine.Opened ||
      engine.PlayServer->CreateAVTimeline(0, 1 << 20, 3 << 20, 2 << 20, 0, &own) != S_OK) {
    std::fprintf(stderr, "the engine did not open against the simulators\n");
    return 1;
  }
  int wide = MultiByteToWideChar(CP_ACP, 0, media, -1, nullptr, 0);
  std::wstring wname(size_t(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, media, -1, &wname[0], wide);
  BSTR name = SysAllocString(wname.c_str());

  std::vector<double> prepared, direct, extra;
  for (int round = 0; round < rounds; ++round) {
    double start = Now();
    engine.PreparePlayback(media);
    aPlayState play;
    aPrepareState state;
    do {
      engine.GetState(&play, &state);
      if (state == kPreparePreparing) SwitchToThread();
    } while (state == kPreparePreparing);
    double engineTime = Now() - start;
    if (state != kPrepareReady) {
      std::fprintf(stderr, "round %d: not ready\n", round);
      return 1;
    }
    start = Now();
    if (!DirectBuild(engine.PlayServer, own, name)) {
      std::fprintf(stderr, "round %d: the direct build failed\n", round);
      return 1;
    }
    double directTime = Now() - start;
    prepared.push_back(engineTime);
    direct.push_back(directTime);
    extra.push_back(engineTime - directTime);
  }

  // GetState: idle (Ready, nothing plays) and while playing (one activity question each); per
  // call, in 20 batches.
  const int calls = 20000;
  aPlayState play;
  aPrepareState state;
  double value;
  auto perCall = [&](std::vector<double>& times, auto call) {
    double start = Now();
    for (int i = 0; i < calls / 20; ++i) call();
    times.push_back((Now() - start) / (calls / 20));
  };
  std::vector<double> idle, playing, activity;
  for (int batch = 0; batch < 20; ++batch) perCall(idle, [&] { engine.GetState(&play, &state); });
  engine.StartPlayback();
  for (int batch = 0; batch < 20; ++batch) {
    perCall(playing, [&] { engine.GetState(&play, &state); });
    perCall(activity, [&] { engine.Current->TLineGetActivity(&value); });
  }
  engine.GetState(&play, &state);

  std::printf("%d rounds of PreparePlayback to Ready (%s)\n", rounds, media);
  Line("engine, PreparePlayback to Ready", prepared);
  Line("simulator, the same calls direct", direct);
  Line("engine beyond the simulator", extra);
  std::printf("GetState, %d calls in 20 batches (per call)\n", calls);
  Line("GetState, Ready and idle", idle);
  Line("GetState, playing", playing);
  Line("simulator, TLineGetActivity direct", activity);
  std::printf("play state while playing: %d (2 = Playing)\n", int(play));

  SysFreeString(name);
  ReleaseRef(own);
  engine.CloseServer();
  DeleteFileA(config.c_str());
  return play == kPlayPlaying ? 0 : 1;
}
