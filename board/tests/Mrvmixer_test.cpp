// The binding's mixer operations on the simulated board, and the switcher's mixer object.
#include "board/Mrvmixer.h"

#include <functional>

#include "board/MixerFunctions.h"
#include "board/tests/BoardTest.h"

namespace {

using boardtest::BoardTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Tests here read the driver calls that reached the simulated board through Drv(), after clearing
// sim's journal, so each expectation covers only the calls made since that clear.
class Mixer : public BoardTest {};

// Builds the journal expected from a setter: register the unit, the calls, register again, and
// unregister only when the unit was not already ours. For example, UnderUnit(1, {"vdc_source_b_set
// 2"}, false) gives "vdc_register 1", "vdc_source_b_set 2", "vdc_register 1", "vdc_unregister 1";
// with wasOurs true the last entry is left out.
std::vector<std::string> UnderUnit(int unit, std::vector<std::string> calls, bool wasOurs) {
  std::string u = " " + std::to_string(unit);
  std::vector<std::string> all = {"vdc_register" + u};
  all.insert(all.end(), calls.begin(), calls.end());
  all.push_back("vdc_register" + u);
  if (!wasOurs) all.push_back("vdc_unregister" + u);
  return all;
}

TEST_F(Mixer, EverySetterMakesItsCallsUnderItsUnit) {
  // set is the call under test, unit the unit it must work under, and calls the driver calls
  // expected between the two register entries.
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
  // One binding serves every case, so each setter also stores its value in the mirror; the checks
  // after the loop see the last stored values, e.g. MixerB is 5 because SetMixerB(5) runs after
  // SetMixerB(4).
  MirvaneInterface binding;
  for (Case& c : cases) {
    for (bool ours : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (ours ? ", unit Ours" : ", unit Free"));
      // ClaimUnit puts the unit in the Ours or Free state before the call, which decides whether
      // UnderUnit expects the closing unregister.
      binding.ClaimUnit(c.unit, ours);
      sim.ClearJournal();
      EXPECT_TRUE(c.set(binding));
      EXPECT_THAT(Drv(), ElementsAreArray(UnderUnit(c.unit, c.calls, ours)));
      // The setter leaves the unit in the state it found, whichever it was.
      EXPECT_EQ(ours ? kUnitOurs : kUnitFree, binding.Units[c.unit]);
    }
  }
  EXPECT_EQ(4, binding.MixerA);
  EXPECT_EQ(5, binding.MixerB);
  EXPECT_EQ(1, binding.MixerMode);
  EXPECT_EQ(1, binding.Blend);
}

// Blend 1 stored beforehand makes mode 2 write blender 3; once in mode 2, SetBlend(0) writes
// blender 2 under unit 2.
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
  // Only bits 1, 2 and 4 have a unit (0, 1 and 2 in the first test); every other bit, including 0
  // and -1, returns false before any driver call.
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
    // With blender 2, alpha decides the mode the binding reads at construction: alpha 1 gives mode
    // 3, alpha 0 mode 2, and the key values are what it can save then.
    own.Configure("board.vdc_mixer_blender_get = 2\nboard.vdc_mixer_alpha_get = " +
                  std::to_string(c.startAlpha) +
                  "\nboard.vdc_key_off_get = " + std::to_string(c.keyOff) +
                  "\nboard.vdc_key_blender_get = " + std::to_string(c.keyBlender) + "\n");
    // The board is configured before the library is loaded and the binding built, so the binding
    // starts from these values.
    LoadDriverLibrary();
    MirvaneInterface binding;
    EXPECT_EQ(c.startAlpha ? 3 : 2, binding.MixerMode);
    // Written straight to the driver, so the binding's mirror does not see the change.
    MirvaneDriver::vdc_key_off_set(c.laterOff);  // as another program would
    MirvaneDriver::vdc_key_blender_set(c.laterBlender);
    own.ClearJournal();
    // Each keyer value is read and set back to its start-up value only when it reads 0: in "key
    // off kept" key off reads 9 and is left, key blender reads 0 and gets 6 back.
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
  // The cases run in order on one binding, so each refresh sees the mirror left by the previous
  // one; "again: unchanged" returns false because MixerA is already 3.
  for (auto& c : cases) {
    int32_t slot = -1;
    // The entry is found by its name in the driver's table and called with one argument, as
    // another program would call it.
    for (int32_t i = 0; i < kDriverEntryCount; ++i)
      if (std::string(kDriverEntryNames[i]) == c.setEntry) slot = i;
    ASSERT_GE(slot, 0) << c.setEntry;
    // Every entry named in the cases takes one integer, so all are called through the one-argument
    // type.
    reinterpret_cast<tDriverEntry1>(DriverLibrary.entries[slot])(c.value);
    EXPECT_EQ(c.changed, c.refresh(binding)) << c.name;
    EXPECT_EQ(c.expected, c.field(binding)) << c.name;
  }
}

TEST_F(Mixer, TheSourceIsReadOnlyWhenTheMixDoesNotDecide) {
  MirvaneInterface binding;
  MirvaneDriver::vdc_source_a_set(3);
  sim.ClearJournal();
  // With vdc_mixer_a at the simulator's start value the refresh also reads the source, and source
  // 3 gives MixerA 4.
  EXPECT_TRUE(binding.RefreshMixerA());
  EXPECT_EQ(4, binding.MixerA);
  MirvaneDriver::vdc_mixer_a_set(2);
  // Once vdc_mixer_a is 2 the mix decides alone: only vdc_mixer_a_get is journaled and MixerA
  // becomes 2.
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
    // Wave output mute follows playing: 1 when not playing, 0 when playing; line input and CD stay
    // muted throughout.
    EXPECT_EQ(c.wave, mixer.AudioMixer.Lines[kAudioWaveOutput].mute) << c.playing;
    EXPECT_EQ(1, mixer.AudioMixer.Lines[kAudioLineInput].mute);
    EXPECT_EQ(1, mixer.AudioMixer.Lines[kAudioCd].mute);
    EXPECT_EQ(-1, mixer.AudioMixer.Lines[kAudioMaster].mute);  // never opened
  }
}

}  // namespace
