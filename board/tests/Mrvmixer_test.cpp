// The binding's mixer operations on the simulated board, and the switcher's mixer object.
#include "board/Mrvmixer.h"

#include <functional>

#include "board/MixerFunctions.h"
#include "board/tests/BoardTest.h"
#include "board/tests/ScriptedMixer.h"

namespace {

using boardtest::BoardTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class Mixer : public BoardTest {};

std::vector<std::string> UnderUnit(int unit, std::vector<std::string> calls, bool wasOurs) {
  std::string u = " " + std::to_string(unit);
  std::vector<std::string> all = {"vdc_register" + u};
  all.insert(all.end(), calls.begin(), calls.end());
  all.push_back("vdc_register" + u);
  if (!wasOurs) all.push_back("vdc_unregister" + u);
  return all;
}

TEST_F(Mixer, EverySetterMakesItsCallsUnderItsUnit) {
  struct Case {
    const char* name;
    std::function<bool(MirvaneInterface&)> set;
    int unit;
    std::vector<std::string> calls;
  } cases[] = {
      {"SetMixerA(4) resets the mix",
       [](MirvaneInterface& b) { return b.SetMixerA(4); },
       0,
       {"vdc_source_a_set 2", "vdc_mixer_a_set 0"}},
      {"SetMixerB(4) leaves the mix",
       [](MirvaneInterface& b) { return b.SetMixerB(4); },
       1,
       {"vdc_source_b_set 2"}},
      {"SetMixerB(5)",
       [](MirvaneInterface& b) { return b.SetMixerB(5); },
       1,
       {"vdc_mixer_b_set 1"}},
      {"SetMixerMode(1)",
       [](MirvaneInterface& b) { return b.SetMixerMode(1); },
       4,
       {"vdc_mixer_blender_set 1", "vdc_key_off_set 0", "vdc_key_blender_set 0",
        "vdc_mixer_border_set 1", "vdc_mixer_border_alpha_set 0"}},
      {"SetBlend(1) in mode 0 only stores",
       [](MirvaneInterface& b) { return b.SetBlend(1); },
       2,
       {}},
      {"SetWindow(1, 0)",
       [](MirvaneInterface& b) { return b.SetWindow(1, 0); },
       0,
       {"vdc_input_set_enabled_window 1 0"}},
      {"SetWindow(2, 1)",
       [](MirvaneInterface& b) { return b.SetWindow(2, 1); },
       1,
       {"vdc_input_set_enabled_window 2 1"}},
      {"SetWindow(4, 0)",
       [](MirvaneInterface& b) { return b.SetWindow(4, 0); },
       2,
       {"vdc_input_set_enabled_window 4 0"}},
      {"SetKeyMode(8)",
       [](MirvaneInterface& b) { return b.SetKeyMode(8); },
       3,
       {"vdc_key_mode_set 8"}},
  };
  MirvaneInterface binding;
  for (Case& c : cases) {
    for (bool ours : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (ours ? ", unit Ours" : ", unit Free"));
      binding.ClaimUnit(c.unit, ours);
      sim.ClearJournal();
      EXPECT_TRUE(c.set(binding));
      EXPECT_THAT(Drv(), ElementsAreArray(UnderUnit(c.unit, c.calls, ours)));
      EXPECT_EQ(ours ? kUnitOurs : kUnitFree, binding.Units[c.unit]);
    }
  }
  EXPECT_EQ(4, binding.MixerA);
  EXPECT_EQ(5, binding.MixerB);
  EXPECT_EQ(1, binding.MixerMode);
  EXPECT_EQ(1, binding.Blend);
}

TEST_F(Mixer, SettersOnUnitsHeldElsewhereStoreTheirValueAndLeaveTheBoardAlone) {
  struct Case {
    const char* name;
    std::function<bool(MirvaneInterface&)> set;
    int unit;
  } cases[] = {
      {"SetMixerA(1)", [](MirvaneInterface& b) { return b.SetMixerA(1); }, 0},
      {"SetMixerB(3)", [](MirvaneInterface& b) { return b.SetMixerB(3); }, 1},
      {"SetMixerMode(3)", [](MirvaneInterface& b) { return b.SetMixerMode(3); }, 4},
      {"SetBlend(1)", [](MirvaneInterface& b) { return b.SetBlend(1); }, 2},
      {"SetWindow(1, 0)", [](MirvaneInterface& b) { return b.SetWindow(1, 0); }, 0},
      {"SetWindow(2, 0)", [](MirvaneInterface& b) { return b.SetWindow(2, 0); }, 1},
      {"SetWindow(4, 0)", [](MirvaneInterface& b) { return b.SetWindow(4, 0); }, 2},
      {"SetKeyMode(8)", [](MirvaneInterface& b) { return b.SetKeyMode(8); }, 3},
  };
  MirvaneInterface binding;
  binding.ClaimAllUnits(true);  // Ours before: another process takes them all the same
  sim.Configure("units.held = 0, 1, 2, 3, 4\n");
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.ClearJournal();
    EXPECT_FALSE(c.set(binding));
    EXPECT_THAT(Drv(), ElementsAre("vdc_register " + std::to_string(c.unit)));
    EXPECT_EQ(kUnitForeign, binding.Units[c.unit]);
  }
  EXPECT_EQ(1, binding.MixerA);
  EXPECT_EQ(3, binding.MixerB);
  EXPECT_EQ(3, binding.MixerMode);
  EXPECT_EQ(1, binding.Blend);
}

TEST_F(Mixer, UnconnectedSettersOnlyStore) {
  sim.Configure("version = 0x432\n");
  answers.Queue(2);  // No: run without the board
  MirvaneInterface binding;
  ASSERT_FALSE(binding.Connected);
  sim.ClearJournal();
  EXPECT_FALSE(binding.SetMixerA(2));
  EXPECT_FALSE(binding.SetMixerB(5));
  EXPECT_FALSE(binding.SetMixerMode(2));
  EXPECT_FALSE(binding.SetBlend(1));
  EXPECT_FALSE(binding.SetWindow(4, 1));
  EXPECT_FALSE(binding.SetKeyMode(8));
  EXPECT_FALSE(binding.RefreshMixerA());
  EXPECT_FALSE(binding.RefreshMixerMode());
  EXPECT_FALSE(binding.RefreshOutputStandard());
  EXPECT_TRUE(Drv().empty());
  EXPECT_EQ(2, binding.MixerA);
  EXPECT_EQ(5, binding.MixerB);
  EXPECT_EQ(2, binding.MixerMode);
  EXPECT_EQ(1, binding.Blend);
}

TEST_F(Mixer, ABoardThatAnswersGarbageGivesTheDefaultCodes) {
  mrvtest::TempDir own{mrvtest::kForSimulators};  // a board of its own, made with these values
  own.Configure(
      "board.vdc_mixer_a_get = -1\nboard.vdc_source_a_get = -2\nboard.vdc_mixer_b_get = 99\n"
      "board.vdc_source_b_get = 3\nboard.vdc_mixer_blender_get = -1\n"
      "board.vdc_mixer_alpha_get = 7\nboard.vdc_output_get_standart = -5\n"
      "board.vdc_key_off_get = -9\nfail.vdc_register = -1\nfail.vdc_is_registered = -7\n");
  LoadDriverLibrary();
  MirvaneInterface binding;
  EXPECT_EQ(0, binding.MixerA);
  EXPECT_EQ(0, binding.MixerB);  // source 3 is code 4 on channel A only
  EXPECT_EQ(0, binding.Blend);
  EXPECT_EQ(2, binding.MixerMode);  // neither blender 0 nor 1, alpha not 1
  EXPECT_EQ(-5, binding.OutputStandard);
  EXPECT_EQ(0, binding.KeyOff);  // not mode 3: not kept
  // Any non-zero answer counts: -7 holds every unit, -1 grants a claim (the start-up's mode took
  // unit 4 and gave it back).
  for (int32_t unit = 0; unit < kBoardUnits; ++unit)
    EXPECT_EQ(unit == kUnitOutput ? kUnitFree : kUnitForeign, binding.Units[unit]) << unit;
  EXPECT_TRUE(binding.ClaimAllUnits(true));
}

TEST_F(Mixer, BlendReachesTheBoardOnlyInModeTwo) {
  MirvaneInterface binding;
  binding.SetBlend(1);
  sim.ClearJournal();
  EXPECT_TRUE(binding.SetMixerMode(2));
  EXPECT_THAT(Drv(),
              ElementsAreArray(UnderUnit(4,
                                         {"vdc_mixer_blender_set 3", "vdc_mixer_alpha_set 0",
                                          "vdc_key_off_set 0", "vdc_key_blender_set 0",
                                          "vdc_mixer_border_set 1", "vdc_mixer_border_alpha_set 1"},
                                         false)));
  sim.ClearJournal();
  EXPECT_TRUE(binding.SetBlend(0));
  EXPECT_THAT(Drv(), ElementsAreArray(UnderUnit(2, {"vdc_mixer_blender_set 2"}, false)));
}

TEST_F(Mixer, AWindowWithoutAUnitIsRefused) {
  MirvaneInterface binding;
  sim.ClearJournal();
  for (int32_t bit : {0, 3, 8, -1}) EXPECT_FALSE(binding.SetWindow(bit, 1)) << bit;
  EXPECT_TRUE(Drv().empty());
}

TEST_F(Mixer, ModeThreeRestoresOnlyAKeyerThatTheBoardReadsAsZero) {
  struct {
    const char* name;
    int startAlpha;              // with blender 2 at start-up: 1 is mode 3, 0 mode 2
    int keyOff, keyBlender;      // on the board at start-up
    int laterOff, laterBlender;  // on the board when mode 3 is set
    std::vector<std::string> keyer;
  } cases[] = {
      {"both cleared",
       1,
       5,
       6,
       0,
       0,
       {"vdc_key_off_get", "vdc_key_off_set 5", "vdc_key_blender_get", "vdc_key_blender_set 6"}},
      {"key off kept",
       1,
       5,
       6,
       9,
       0,
       {"vdc_key_off_get", "vdc_key_blender_get", "vdc_key_blender_set 6"}},
      {"key blender kept",
       1,
       5,
       6,
       0,
       9,
       {"vdc_key_off_get", "vdc_key_off_set 5", "vdc_key_blender_get"}},
      {"both kept", 1, 5, 6, 7, 8, {"vdc_key_off_get", "vdc_key_blender_get"}},
      {"start-up in mode 2 saves nothing",
       0,
       5,
       6,
       0,
       0,
       {"vdc_key_off_get", "vdc_key_off_set 0", "vdc_key_blender_get", "vdc_key_blender_set 0"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    mrvtest::TempDir own{mrvtest::kForSimulators};  // a board of its own, made with these values
    own.Configure("board.vdc_mixer_blender_get = 2\nboard.vdc_mixer_alpha_get = " +
                  std::to_string(c.startAlpha) +
                  "\nboard.vdc_key_off_get = " + std::to_string(c.keyOff) +
                  "\nboard.vdc_key_blender_get = " + std::to_string(c.keyBlender) + "\n");
    LoadDriverLibrary();
    MirvaneInterface binding;
    EXPECT_EQ(c.startAlpha ? 3 : 2, binding.MixerMode);
    MirvaneDriver::vdc_key_off_set(c.laterOff);  // as another program would
    MirvaneDriver::vdc_key_blender_set(c.laterBlender);
    own.ClearJournal();
    EXPECT_TRUE(binding.SetMixerMode(3));
    std::vector<std::string> inner = {"vdc_mixer_blender_set 2", "vdc_mixer_alpha_set 1"};
    inner.insert(inner.end(), c.keyer.begin(), c.keyer.end());
    inner.push_back("vdc_mixer_border_set 1");
    inner.push_back("vdc_mixer_border_alpha_set 0");
    EXPECT_THAT(mrvsim::Calls(own.Journal(), "drv"), ElementsAreArray(UnderUnit(4, inner, false)));
  }
}

TEST_F(Mixer, ReadBacksCorrectTheMirror) {
  MirvaneInterface binding;
  struct {
    const char* name;
    const char* setEntry;  // a board value as another program would set it
    int value;
    std::function<bool(MirvaneInterface&)> refresh;
    std::function<int(MirvaneInterface&)> field;
    bool changed;
    int expected;
  } cases[] = {
      {"mix A 1 is code 3", "vdc_mixer_a_set", 1, &MirvaneInterface::RefreshMixerA,
       [](MirvaneInterface& b) { return b.MixerA; }, true, 3},
      {"again: unchanged", "vdc_mixer_a_set", 1, &MirvaneInterface::RefreshMixerA,
       [](MirvaneInterface& b) { return b.MixerA; }, false, 3},
      {"mix B 1 is code 5", "vdc_mixer_b_set", 1, &MirvaneInterface::RefreshMixerB,
       [](MirvaneInterface& b) { return b.MixerB; }, true, 5},
      {"blender 3 sets the blend", "vdc_mixer_blender_set", 3, &MirvaneInterface::RefreshBlend,
       [](MirvaneInterface& b) { return b.Blend; }, true, 1},
      {"blender 3 with alpha 0 is mode 2", "vdc_mixer_blender_set", 3,
       &MirvaneInterface::RefreshMixerMode, [](MirvaneInterface& b) { return b.MixerMode; }, true,
       2},
      {"blender 2 clears the blend", "vdc_mixer_blender_set", 2, &MirvaneInterface::RefreshBlend,
       [](MirvaneInterface& b) { return b.Blend; }, true, 0},
      {"key off outside mode 3 is not kept", "vdc_key_off_set", 4, &MirvaneInterface::RefreshKeyOff,
       [](MirvaneInterface& b) { return b.KeyOff; }, false, 0},
      {"alpha 1 makes mode 3", "vdc_mixer_alpha_set", 1, &MirvaneInterface::RefreshMixerMode,
       [](MirvaneInterface& b) { return b.MixerMode; }, true, 3},
      {"key off in mode 3 is kept", "vdc_key_off_set", 4, &MirvaneInterface::RefreshKeyOff,
       [](MirvaneInterface& b) { return b.KeyOff; }, true, 4},
      {"key blender in mode 3 is kept", "vdc_key_blender_set", 9,
       &MirvaneInterface::RefreshKeyBlender, [](MirvaneInterface& b) { return b.KeyBlender; }, true,
       9},
      {"a standard of garbage is kept as read", "vdc_output_set_standart", -77,
       &MirvaneInterface::RefreshOutputStandard,
       [](MirvaneInterface& b) { return b.OutputStandard; }, true, -77},
  };
  for (auto& c : cases) {
    int32_t slot = -1;
    for (int32_t i = 0; i < kDriverEntryCount; ++i)
      if (std::string(kDriverEntryNames[i]) == c.setEntry) slot = i;
    ASSERT_GE(slot, 0) << c.setEntry;
    reinterpret_cast<tDriverEntry1>(DriverLibrary.entries[slot])(c.value);
    EXPECT_EQ(c.changed, c.refresh(binding)) << c.name;
    EXPECT_EQ(c.expected, c.field(binding)) << c.name;
  }
}

TEST_F(Mixer, TheSourceIsReadOnlyWhenTheMixDoesNotDecide) {
  MirvaneInterface binding;
  MirvaneDriver::vdc_source_a_set(3);
  sim.ClearJournal();
  EXPECT_TRUE(binding.RefreshMixerA());
  EXPECT_EQ(4, binding.MixerA);
  MirvaneDriver::vdc_mixer_a_set(2);
  EXPECT_TRUE(binding.RefreshMixerA());
  EXPECT_EQ(2, binding.MixerA);
  EXPECT_THAT(Drv(), ElementsAre("vdc_mixer_a_get", "vdc_source_a_get", "vdc_mixer_a_set 2",
                                 "vdc_mixer_a_get"));
}

TEST_F(Mixer, SetVideoActiveAndPlayingKeepTheAudioRecords) {
  aMirvaneMixer mixer;
  EXPECT_EQ(0, mixer.ActiveChannel);
  EXPECT_EQ(0, mixer.Playing);
  struct {
    bool playing;
    int channel;
    int wave;
  } cases[] = {{false, 0, 1}, {true, 2, 0}, {true, 7, 0}, {false, -3, 1}};
  for (auto& c : cases) {
    mixer.MarkPlaying(c.playing);
    mixer.SetVideoActive(c.channel);
    EXPECT_EQ(0, mixer.ActiveChannel) << c.channel;
    EXPECT_EQ(c.wave, mixer.AudioMixer.Lines[kAudioWaveOutput].mute) << c.playing;
    EXPECT_EQ(1, mixer.AudioMixer.Lines[kAudioLineInput].mute);
    EXPECT_EQ(1, mixer.AudioMixer.Lines[kAudioCd].mute);
    EXPECT_EQ(-1, mixer.AudioMixer.Lines[kAudioMaster].mute);  // never opened
  }
}

// Records the mixer's log lines in place of the operator log while it lives.
class LogRecorder {
 public:
  explicit LogRecorder(bool enabled) {
    Current() = this;
    enabled_ = enabled;
    SetMixerLog(&kLog);
  }
  ~LogRecorder() {
    SetMixerLog(nullptr);
    Current() = nullptr;
  }
  // Per write: the category and the pieces joined, as the log would append them.
  std::vector<std::pair<int32_t, std::string>> writes;
  std::vector<int32_t> asked;

 private:
  static LogRecorder*& Current() {
    static LogRecorder* current = nullptr;
    return current;
  }
  static bool Enabled(int32_t category) {
    Current()->asked.push_back(category);
    return Current()->enabled_;
  }
  static void Write(int32_t category, aStrd p0, aStrd p1, aStrd p2, aStrd p3, aStrd p4, aStrd p5,
                    aStrd p6, aStrd p7, aStrd p8, aStrd p9) {
    std::string line;
    for (aStrd p : {p0, p1, p2, p3, p4, p5, p6, p7, p8, p9}) line += mrvtest::Str(p);
    Current()->writes.push_back({category, line});
  }
  static const aMixerLog kLog;
  bool enabled_;
};

const aMixerLog LogRecorder::kLog = {&LogRecorder::Enabled, &LogRecorder::Write};

TEST_F(Mixer, SetVideoActiveWritesItsPiecesInCategoryOne) {
  boardtest::ScriptedMixer device = boardtest::ScriptedMixer::Board();
  boardtest::ScriptedMixer::Use use(device);
  aMirvaneMixer mixer;
  ASSERT_TRUE(mixer.Open());
  struct {
    int32_t channel;
    bool playing;
    std::vector<std::string> writes;
  } cases[] = {
      {0, false, {" SetVideoActive 0 (", ", MuteAudio 0111", ")"}},
      {7, true, {" SetVideoActive 2 (", ", MuteAudio 0101", ")"}},
      {-3, false, {" SetVideoActive 0 (", ", MuteAudio 0111", ")"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.channel);
    mixer.Playing = c.playing;
    LogRecorder log(true);
    mixer.SetVideoActive(c.channel);
    std::vector<std::pair<int32_t, std::string>> expected;
    for (const std::string& w : c.writes) expected.push_back({1, w});
    EXPECT_THAT(log.writes, ElementsAreArray(expected));
  }
  // A log that does not take category 1 gets nothing.
  LogRecorder off(false);
  mixer.SetVideoActive(1);
  mixer.MarkPlaying(true);
  EXPECT_TRUE(off.writes.empty());
  EXPECT_THAT(off.asked, ::testing::Each(1));
  EXPECT_FALSE(off.asked.empty());
}

}  // namespace
