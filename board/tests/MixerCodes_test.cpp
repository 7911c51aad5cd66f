/*
 * Checks the tables that turn a channel code or an output mixer mode into driver calls, and the
 * reverse read-back from mix, source, blender and alpha values. Each code function fills an array
 * of up to kMaxCodeCalls calls and returns how many it filled; Text renders them as "entry value"
 * so whole ordered lists can be compared. The out-of-range codes tested (A's 5 and -1, B's 6, mode
 * 9) give the same calls as code 0.
 */
#include "board/MixerCodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The shape shared by MixerACalls and MixerBCalls, so Calls can run either one.
typedef int32_t (*CallsOf)(int32_t, aBoardCall*);

std::vector<std::string> Text(const aBoardCall* calls, int32_t count) {
  std::vector<std::string> text;
  // The restore-keyer marker is printed in its own words instead of through kDriverEntryNames.
  for (int32_t i = 0; i < count; ++i)
    text.push_back((calls[i].entry == kRestoreKeyer
                        ? std::string("restore keyer")
                        : std::string(kDriverEntryNames[calls[i].entry])) +
                   " " + std::to_string(calls[i].value));
  return text;
}

std::vector<std::string> Calls(CallsOf of, int32_t code) {
  // The array is sized for the longest list any code can fill; only the first count entries are
  // read.
  aBoardCall calls[kMaxCodeCalls];
  return Text(calls, of(code, calls));
}

TEST(MixerCodes, ChannelACodes) {
  struct {
    int32_t code;
    std::vector<std::string> calls;
  } cases[] = {
      {0, {"vdc_source_a_set 0", "vdc_mixer_a_set 0"}},
      {1, {"vdc_mixer_a_set 3"}},
      {2, {"vdc_mixer_a_set 2"}},
      {3, {"vdc_mixer_a_set 1"}},
      {4, {"vdc_source_a_set 2", "vdc_mixer_a_set 0"}},
      {5, {"vdc_source_a_set 0", "vdc_mixer_a_set 0"}},
      {-1, {"vdc_source_a_set 0", "vdc_mixer_a_set 0"}},
  };
  for (auto& c : cases)
    EXPECT_THAT(Calls(MixerACalls, c.code), ElementsAreArray(c.calls)) << c.code;
}

// On channel B, mixes 3, 2 and 1 are codes 1, 3 and 5, where A uses codes 1, 2 and 3; B's code 2
// falls back to source 0 and mix 0.
TEST(MixerCodes, ChannelBCodesAreNumberedDifferently) {
  struct {
    int32_t code;
    std::vector<std::string> calls;
  } cases[] = {
      {0, {"vdc_source_b_set 0", "vdc_mixer_b_set 0"}},
      {1, {"vdc_mixer_b_set 3"}},
      {2, {"vdc_source_b_set 0", "vdc_mixer_b_set 0"}},
      {3, {"vdc_mixer_b_set 2"}},
      {4, {"vdc_source_b_set 2"}},  // the mix is left as it is
      {5, {"vdc_mixer_b_set 1"}},
      {6, {"vdc_source_b_set 0", "vdc_mixer_b_set 0"}},
  };
  for (auto& c : cases)
    EXPECT_THAT(Calls(MixerBCalls, c.code), ElementsAreArray(c.calls)) << c.code;
}

TEST(MixerCodes, ReadBackOfTheChannels) {
  // mix value, then source value (used only where the mix does not decide): code A, code B.
  struct {
    int32_t mix, source, a, b;
  } cases[] = {
      {1, 0, 3, 5}, {2, 0, 2, 3}, {3, 0, 1, 1},
      {0, 2, 4, 4}, {0, 3, 4, 0},  // source 3 is code 4 on channel A only
      {0, 0, 0, 0}, {7, 1, 0, 0}, {-1, 2, 4, 4},
  };
  // The same fallback as the binding's Refresh methods: when the mix gives a negative code, the
  // source decides. Mix 7 with source 1 gives 0 on both channels, and mix -1 with source 2 gives 4
  // on both.
  for (auto& c : cases) {
    int32_t a = MixerACodeOfMix(c.mix);
    if (a < 0) a = MixerACodeOfSource(c.source);
    int32_t b = MixerBCodeOfMix(c.mix);
    if (b < 0) b = MixerBCodeOfSource(c.source);
    EXPECT_EQ(c.a, a) << "mix " << c.mix << " source " << c.source;
    EXPECT_EQ(c.b, b) << "mix " << c.mix << " source " << c.source;
  }
}

// Modes 2 and 3 also set the mixer alpha, and only mode 2 sets border alpha 1. Mode 3 ends with
// the restore-keyer marker instead of zeroing key off and key blender. Blend matters only in mode
// 2, where 1 raises the blender from 2 to 3.
TEST(MixerCodes, OutputMixerModes) {
  struct {
    int32_t mode, blend;
    std::vector<std::string> calls;
  } cases[] = {
      {0,
       1,
       {"vdc_mixer_blender_set 0", "vdc_key_off_set 0", "vdc_key_blender_set 0",
        "vdc_mixer_border_set 1", "vdc_mixer_border_alpha_set 0"}},
      {1,
       0,
       {"vdc_mixer_blender_set 1", "vdc_key_off_set 0", "vdc_key_blender_set 0",
        "vdc_mixer_border_set 1", "vdc_mixer_border_alpha_set 0"}},
      {2,
       0,
       {"vdc_mixer_blender_set 2", "vdc_mixer_alpha_set 0", "vdc_key_off_set 0",
        "vdc_key_blender_set 0", "vdc_mixer_border_set 1", "vdc_mixer_border_alpha_set 1"}},
      {2,
       1,
       {"vdc_mixer_blender_set 3", "vdc_mixer_alpha_set 0", "vdc_key_off_set 0",
        "vdc_key_blender_set 0", "vdc_mixer_border_set 1", "vdc_mixer_border_alpha_set 1"}},
      {3,
       1,
       {"vdc_mixer_blender_set 2", "vdc_mixer_alpha_set 1", "restore keyer 0",
        "vdc_mixer_border_set 1", "vdc_mixer_border_alpha_set 0"}},
      {9,
       1,
       {"vdc_mixer_blender_set 0", "vdc_key_off_set 0", "vdc_key_blender_set 0",
        "vdc_mixer_border_set 1", "vdc_mixer_border_alpha_set 0"}},
  };
  for (auto& c : cases) {
    aBoardCall calls[kMaxCodeCalls];
    EXPECT_THAT(Text(calls, MixerModeCalls(c.mode, c.blend, calls)), ElementsAreArray(c.calls))
        << "mode " << c.mode << " blend " << c.blend;
  }
}

TEST(MixerCodes, ReadBackOfTheMode) {
  struct {
    int32_t blender, alpha, mode;
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 1, 3}, {3, 1, 3}, {2, 0, 2}, {3, 5, 2}, {-4, 0, 2}};
  // Blenders 0 and 1 give modes 0 and 1 directly; blenders 2 and 3 give mode 3 with alpha 1 and
  // mode 2 with any other alpha, and blender -4 with alpha 0 also gives mode 2.
  for (auto& c : cases) {
    int32_t mode = MixerModeOfBlender(c.blender);
    if (mode < 0) mode = MixerModeOfAlpha(c.alpha);
    EXPECT_EQ(c.mode, mode) << "blender " << c.blender << " alpha " << c.alpha;
  }
}

}  // namespace
