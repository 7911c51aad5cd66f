// The engine under test against the simulators: settings and journal of its own, the board
// binding, a scripted answer for the audio mixer's message (Wine has no mixer device), test media.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "board/Mrvinter.h"
#include "testing/TmlWriter.h"
#include "engine/Mrvservprepare.h"
#include "shell/ApiError.h"
#include "testing/ScriptedAnswerer.h"
#include "testing/TempDir.h"

namespace enginetest {

// Media made by the fixture "engine_media" (ffmpeg): 2 s PAL clips of several picture sizes.
inline std::string Media(const std::string& name) { return std::string(MRV_ENGINE_MEDIA) + name; }

using mrvtest::Str;

// Calls of one source as "op arg arg", optionally only the named operations.
inline std::vector<std::string> Calls(const std::vector<mrvsim::JournalEntry>& lines,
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
  // A project of one clip of the given video file, 2 s long.
  std::string Project(const std::string& name, const std::string& video) {
    TmlProjectTable table;
    TmlClip clip;
    clip.start = 0;
    clip.end = 2000;
    clip.videoTrack = 0;
    clip.video = video;
    table.clips.push_back(clip);
    std::string path = folder.Path(name);
    WriteBytes(path, table.Build());
    return path;
  }

  mrvtest::TempDir sim{mrvtest::kForSimulators};
  mrvtest::ScriptedAnswerer answers;
  mrvtest::TempDir folder;
  std::unique_ptr<MirvaneInterface> binding;
  std::unique_ptr<MrvServPrepare> engine;
};

}  // namespace enginetest
