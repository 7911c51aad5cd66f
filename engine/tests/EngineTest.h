// The engine under test against the simulators: settings and journal of its own, the board
// binding, a scripted answer for the audio mixer's message (Wine has no mixer device), test media.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/Mrvinter.h"
#include "testing/TmlWriter.h"
#include "engine/Mrvservprepare.h"
#include "engine/soak/ProcessFigures.h"
#include "shell/ApiError.h"
#include "testing/ScriptedAnswerer.h"
#include "testing/TempDir.h"

namespace enginetest {

// Media made by the fixture "engine_media" (ffmpeg): 2 s PAL clips of several picture sizes.
inline std::string Media(const std::string& name) { return std::string(MRV_ENGINE_MEDIA) + name; }

using mrvtest::Str;

// Calls of one source as "op arg arg", optionally only the named operations.
inline std::vector<std::string> CallsOf(const std::vector<mrvsim::JournalEntry>& lines,
                                        const std::string& source,
                                        const std::vector<std::string>& ops = {}) {
  std::vector<std::string> calls;
  for (const mrvsim::JournalEntry& e : lines) {
    if (e.source != source) continue;
    bool wanted = ops.empty();
    for (const std::string& op : ops) wanted = wanted || e.op == op;
    if (wanted) calls.push_back(e.Call());
  }
  return calls;
}

// Threads of this process now.
inline int ThreadCount() { return enginefigures::Threads(); }

// Play Server objects that the journal shows made (or used) and never destroyed: leaks.
inline std::set<std::string> Undestroyed(const std::vector<mrvsim::JournalEntry>& lines) {
  std::set<std::string> live;
  for (const mrvsim::JournalEntry& e : lines) {
    if (e.source != "ps" || e.object == "-") continue;
    if (e.op == "Destroy")
      live.erase(e.object);
    else
      live.insert(e.object);
    for (const std::string& out : e.outs)
      if (!out.empty() && !isdigit(static_cast<unsigned char>(out[0])) && out[0] != '-')
        live.insert(out);
  }
  return live;
}

// The threads that made the calls of one source and operation.
inline std::set<unsigned long> Threads(const std::vector<mrvsim::JournalEntry>& lines,
                                       const std::string& op) {
  std::set<unsigned long> threads;
  for (const mrvsim::JournalEntry& e : lines)
    if (e.source == "ps" && e.op == op) threads.insert(e.tid);
  return threads;
}

// "API error <code>" and the system's text, made here without the product's reporter.
inline std::string ApiError(HRESULT code) {
  std::string text = "API error " + std::to_string(static_cast<long>(code));
  char* message = nullptr;
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&message), 0, nullptr);
  if (n > 0 && message) text += ": " + std::string(message, n);
  if (message) LocalFree(message);
  return text;
}

// ErrorText of a failed Play Server call.
inline std::string PlayServerError(const std::string& label, HRESULT code) {
  return "MrvPlayServer error\n" + label + "\nReturn code:\n" + ApiError(code);
}

class EngineTest : public ::testing::Test {
 protected:
  // Settings first, then the binding, then the engine: the order of the main form.
  void Start(const std::string& settings = "") {
    sim.Configure(settings);
    binding.reset(new MirvaneInterface);
    engine.reset(new MrvServPrepare);
  }
  void TearDown() override {
    engine.reset();
    binding.reset();
    // Only the audio mixer may speak: Play Server failures are recorded, never shown.
    for (const mrvtest::Shown& shown : answers.shown) EXPECT_EQ(shown.title, "MIRVANE error");
  }

  aPlayState Play() {
    aPlayState play;
    aPrepareState prepare;
    engine->GetState(&play, &prepare);
    return play;
  }
  aPrepareState Prepare() {
    aPlayState play;
    aPrepareState prepare;
    engine->GetState(&play, &prepare);
    return prepare;
  }
  // Polls until the prepare state leaves Preparing (a build never takes 30 s here).
  aPrepareState WaitPrepared() {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(1)) {
      aPrepareState state = Prepare();
      if (state != kPreparePreparing) return state;
    }
    ADD_FAILURE() << "still preparing after 30 s";
    return kPreparePreparing;
  }
  // Polls until the play state leaves Playing.
  aPlayState WaitEnded() {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(1)) {
      aPlayState state = Play();
      if (state != kPlayPlaying) return state;
    }
    ADD_FAILURE() << "still playing after 30 s";
    return kPlayPlaying;
  }
  // Starts and opens the engine; both states Idle.
  void Open(const std::string& settings = "", int32_t memMg = 32) {
    Start(settings);
    engine->InitServer(memMg);
    ASSERT_EQ(Play(), kPlayIdle);
    ASSERT_EQ(Prepare(), kPrepareIdle);
    // Journal names count per process: take those of this opening.
    std::vector<std::string> made;
    for (const mrvsim::JournalEntry& e : sim.Journal())
      if (e.op == "CreateAVTimeline" && !e.outs.empty()) made.push_back(e.outs[0]);
    ASSERT_GE(made.size(), 2u);
    airName = made[made.size() - 2];
    buildName = made.back();
  }
  // PreparePlayback, then polls until the build has ended.
  aPrepareState Build(const std::string& name) {
    engine->PreparePlayback(aStrd(name.c_str()));
    return WaitPrepared();
  }
  std::vector<std::string> PsCalls(const std::vector<std::string>& ops = {}) {
    return CallsOf(sim.Journal(), "ps", ops);
  }
  std::string ErrorString() { return Str(engine->GetErrorString()); }

  // A project of one clip of the given video file, ms long.
  std::string Project(const std::string& name, const std::string& video, int32_t ms = 2000) {
    TmlProjectTable table;
    TmlClip clip;
    clip.start = 0;
    clip.end = ms;
    clip.videoTrack = 0;
    clip.video = video;
    table.clips.push_back(clip);
    std::string path = folder.Path(name);
    WriteBytes(path, table.Build());
    return path;
  }

  mrvtest::TempDir sim{mrvtest::kForSimulators};
  // The journal names of the opening's AirTimeline and BuildTimeline (Open).
  std::string airName, buildName;
  mrvtest::ScriptedAnswerer answers;
  mrvtest::TempDir folder;
  std::unique_ptr<MirvaneInterface> binding;
  std::unique_ptr<MrvServPrepare> engine;
};

}  // namespace enginetest
