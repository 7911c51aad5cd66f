// The audio mixer on a scripted mixer device, and once on the system's (Wine has none).
#include "board/Mrvamixer.h"

#include <functional>

#include "board/Mrvmixer.h"
#include "board/tests/ScriptedMixer.h"

#include <gmock/gmock.h>
#include "testing/ScriptedAnswerer.h"

namespace {

using boardtest::ScriptedMixer;
using mrvtest::Shown;
using ::testing::ElementsAre;

const Shown kFailed = {"Connect to Mirvane Audio Mixer failed", "MIRVANE error", "x", ""};

std::vector<int> Mutes(const aMirvaneAudioMixer& a) {
  std::vector<int> mutes;
  for (const aAudioLine& line : a.Lines) mutes.push_back(line.mute);
  return mutes;
}

std::vector<int> Controls(const aMirvaneAudioMixer& a) {
  std::vector<int> controls;
  for (const aAudioLine& line : a.Lines) controls.push_back(line.muteControl);
  return controls;
}

TEST(AudioMixer, OpensTheBoardsMixerAndSetsTheStartingState) {
  mrvtest::ScriptedAnswerer answers;
  ScriptedMixer device = ScriptedMixer::Board();
  device.devices.push_back({228, 3, false});  // a second match is not taken
  ScriptedMixer::Use use(device);
  aMirvaneAudioMixer audio;
  // Before Open the mixer is not open, but Hold is already 1, so mute requests are only recorded
  // and never reach a device.
  EXPECT_EQ(0, audio.IsOpen);
  EXPECT_EQ(1, audio.Hold);

  EXPECT_TRUE(audio.Open());
  EXPECT_TRUE(answers.shown.empty());
  // Device 2 is the board's mixer in the scripted list; the matching device appended above is not
  // chosen, so the first match is taken.
  EXPECT_EQ(2, audio.DeviceNumber);
  EXPECT_EQ(1, audio.IsOpen);
  EXPECT_EQ(1, audio.Hold);
  // Microphone muted, master on; then line input, CD and wave output read back.
  EXPECT_THAT(device.calls,
              ElementsAre("open 2", "set 14 1", "set 10 0", "get 11", "get 13", "get 12"));
  // Line order is master 10, line input 11, wave output 12, CD 13, microphone 14, which matches
  // the calls above.
  EXPECT_THAT(Controls(audio), ElementsAre(10, 11, 12, 13, 14));
  // The master and microphone mutes come from the two sets, 0 and 1. The line input, wave output
  // and CD mutes (1, 1, 0) are read back from the device.
  EXPECT_THAT(Mutes(audio), ElementsAre(0, 1, 1, 0, 1));

  // Held: later requests are recorded only; lines outside 0..4 change nothing.
  device.calls.clear();
  // Wave output is index 2, so its record goes from 1 to 0. Indexes 5 and -1 fall outside 0..4 and
  // are ignored.
  audio.SetMute(kAudioWaveOutput, false);
  audio.SetMute(5, true);
  audio.SetMute(-1, true);
  EXPECT_THAT(Mutes(audio), ElementsAre(0, 1, 0, 0, 1));
  EXPECT_TRUE(device.calls.empty());
  // The device's value for control 12 keeps its old 1, because the held mixer only changed its
  // record.
  EXPECT_EQ(1, device.values[12]);

  // GetMute reads control 12 from the device ("get 12" below), so it returns the device's 1 even
  // though the record says 0.
  EXPECT_TRUE(audio.GetMute(kAudioWaveOutput));
  // kAudioLines is outside 0..4, so GetMute returns false and makes no device call.
  EXPECT_FALSE(audio.GetMute(kAudioLines));
  device.readsFail = true;
  // The read of control 11 fails, so GetMute returns false.
  EXPECT_FALSE(audio.GetMute(kAudioLineInput));
  EXPECT_EQ(1, audio.Lines[kAudioLineInput].mute);  // a failed read keeps the record

  // Close sends "close". After that, GetMute returns false without asking the device.
  audio.Close();
  EXPECT_EQ(0, audio.IsOpen);
  EXPECT_FALSE(audio.GetMute(kAudioWaveOutput));
  EXPECT_THAT(device.calls, ElementsAre("get 12", "get 11", "close"));
}

// Each case breaks one step of Open. The opens flag says whether the device had been opened before
// the failure, in which case exactly one close must follow.
TEST(AudioMixer, EveryFailedStepClosesAgainAndTellsTheOperatorOnce) {
  struct {
    const char* name;
    std::function<void(ScriptedMixer&)> spoil;
    bool opens;
  } cases[] = {
      {"no mixer at all", [](ScriptedMixer& m) { m.devices.clear(); }, false},
      {"only other mixers", [](ScriptedMixer& m) { m.devices.pop_back(); }, false},
      {"the board's mixer cannot tell its maker",
       [](ScriptedMixer& m) { m.devices.back().capsFail = true; }, false},
      {"it cannot be opened", [](ScriptedMixer& m) { m.openFails = true; }, false},
      {"it has no speakers line", [](ScriptedMixer& m) { m.destinationFails = true; }, true},
      {"a source line cannot be read", [](ScriptedMixer& m) { m.sourceFailsAt = 2; }, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    mrvtest::ScriptedAnswerer answers;
    ScriptedMixer device = ScriptedMixer::Board();
    // The device is spoiled before Use installs it, so Open sees the broken device from its first
    // call.
    c.spoil(device);
    ScriptedMixer::Use use(device);
    aMirvaneAudioMixer audio;
    EXPECT_FALSE(audio.Open());
    EXPECT_THAT(answers.shown, ElementsAre(kFailed));
    EXPECT_EQ(0, audio.IsOpen);
    int opened = 0, closed = 0;
    for (const std::string& call : device.calls) {
      // An "open" call counts only if the open succeeded. When openFails is set, no close is
      // expected.
      opened += call.compare(0, 5, "open ") == 0 && !device.openFails;
      closed += call == "close";
    }
    EXPECT_EQ(c.opens ? 1 : 0, opened);
    EXPECT_EQ(opened, closed);
    device.calls.clear();
    // After a failed Open, requests are still recorded, but GetMute returns false and nothing
    // reaches the device.
    audio.SetMute(kAudioMicrophone, true);
    EXPECT_EQ(1, audio.Lines[kAudioMicrophone].mute);
    EXPECT_FALSE(audio.GetMute(kAudioMicrophone));
    EXPECT_TRUE(device.calls.empty());
  }
}

TEST(AudioMixer, LinesAreFoundByTypeAndALaterDuplicateWithAMuteControlWins) {
  struct {
    const char* name;
    std::vector<ScriptedMixer::Source> sources;
    std::vector<int> controls;
    std::vector<std::string> calls;
  } cases[] = {
      {"no microphone: nothing to mute for it",
       {{MIXERLINE_COMPONENTTYPE_SRC_LINE, 101, 1}, {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 102, 1}},
       {10, 11, 12, -1, -1},
       {"open 2", "set 10 0", "get 11", "get 12"}},
      {"a second wave output replaces the first",
       {{MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 102, 1},
        {MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, 105, 1},
        {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 106, 1}},
       {10, -1, 16, -1, -1},
       {"open 2", "set 10 0", "get 16"}},
      {"a second microphone without controls keeps the first one's, which is muted",
       {{MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 104, 1},
        {MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 107, 0}},
       {10, -1, -1, -1, 14},
       {"open 2", "set 14 1", "set 10 0"}},
      {"a second microphone whose mute control is not found keeps the first one's",
       {{MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 104, 1},
        {MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 108, 2}},
       {10, -1, -1, -1, 14},
       {"open 2", "set 14 1", "set 10 0"}},
      {"a second microphone with a mute control replaces the first",
       {{MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 104, 1},
        {MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 107, 1}},
       {10, -1, -1, -1, 17},
       {"open 2", "set 17 1", "set 10 0"}},
      {"a line whose mute control is not found has none",
       {{MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, 108, 3}},
       {10, -1, -1, -1, -1},
       {"open 2", "set 10 0"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    mrvtest::ScriptedAnswerer answers;
    ScriptedMixer device = ScriptedMixer::Board();
    device.sources = c.sources;
    // Line ids 105 to 107 get mute controls 15 to 17; id 108 has none. Setting control 16 to 0
    // gives the replacing wave output a value to read back.
    device.muteControlOf[105] = 15;
    device.muteControlOf[106] = 16;
    device.muteControlOf[107] = 17;
    device.values[16] = 0;
    ScriptedMixer::Use use(device);
    aMirvaneAudioMixer audio;
    EXPECT_TRUE(audio.Open());
    EXPECT_TRUE(answers.shown.empty());
    // -1 marks a line with no mute control. The five entries are master, line input, wave output,
    // CD and microphone.
    EXPECT_EQ(c.controls, Controls(audio));
    // Only lines with a control are touched: the microphone is set to 1, the master to 0, and the
    // rest are read.
    EXPECT_EQ(c.calls, device.calls);
  }
}

// A second Open closes the device first and rebuilds every line record from the current sources.
TEST(AudioMixer, OpeningAgainStartsFromFreshRecords) {
  mrvtest::ScriptedAnswerer answers;
  ScriptedMixer device = ScriptedMixer::Board();
  ScriptedMixer::Use use(device);
  aMirvaneAudioMixer audio;
  ASSERT_TRUE(audio.Open());
  device.sources.pop_back();  // the microphone is gone
  device.calls.clear();
  EXPECT_TRUE(audio.Open());
  // There is no "set 14 1" because no microphone line exists anymore.
  EXPECT_THAT(device.calls,
              ElementsAre("close", "open 2", "set 10 0", "get 11", "get 13", "get 12"));
  // The microphone control found by the first Open is not carried over.
  EXPECT_EQ(-1, audio.Lines[kAudioMicrophone].muteControl);
}

// A null argument makes the system's mixer functions the active ones. The test expects no board
// mixer on the machine running it, so DeviceNumber stays -1.
TEST(AudioMixer, TheSystemsMixerFunctionsFindNoBoardHere) {
  mrvtest::ScriptedAnswerer answers;
  SetMixerFunctions(nullptr);
  EXPECT_EQ(&SystemMixerFunctions(), &MixerFunctions());
  aMirvaneAudioMixer audio;
  EXPECT_FALSE(audio.Open());
  EXPECT_EQ(-1, audio.DeviceNumber);
  EXPECT_THAT(answers.shown, ElementsAre(kFailed));
}

// Through the switcher-level mixer, the audio mixer is held, so its mutes change only in the
// record.
TEST(AudioMixer, TheSwitchersMixerRecordsWhatItWouldMute) {
  mrvtest::ScriptedAnswerer answers;
  ScriptedMixer device = ScriptedMixer::Board();
  ScriptedMixer::Use use(device);
  aMirvaneMixer mixer;
  ASSERT_TRUE(mixer.Open());
  device.calls.clear();
  // With video source 0 active, every line except the master (index 0) is recorded as muted.
  mixer.SetVideoActive(0);
  EXPECT_THAT(Mutes(mixer.AudioMixer), ElementsAre(0, 1, 1, 1, 1));
  // Playing unmutes only the wave output, index 2.
  mixer.MarkPlaying(true);
  EXPECT_THAT(Mutes(mixer.AudioMixer), ElementsAre(0, 1, 0, 1, 1));
  EXPECT_TRUE(device.calls.empty());  // held: nothing reaches the device
  mixer.Close();
  EXPECT_THAT(device.calls, ElementsAre("close"));
}

}  // namespace
