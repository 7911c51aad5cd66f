// The alpha tables and the length of a fade: platform-neutral, also run natively.
#include "board/AlphaTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

// Each row is value, source range, target range and expected result; the comments after the rows
// show the arithmetic the expected value follows.
TEST(AlphaTable, RescaleTruncatesTowardZeroAndNeverDividesByZero) {
  struct {
    int32_t v, from, to, expected;
  } cases[] = {
      {5, 10, 0, 0},                   // to 0
      {1, 2, 255, 128},                // from < to: (255 + 1) / 2
      {255, 255, 255, 255},            // same range
      {128, 255, 2, 1},                // from > to: (128 * 3 + 1) / 256
      {255, 255, 2, 2},                //
      {0, 0, 7, 0},                    // an empty range from 0
      {3, -1, -5, 0},                  // from + 1 would be 0
      {INT_MAX, 1, INT_MAX, INT_MAX},  // beyond 32 bits: limited, not wrapped
  };
  // The streamed values name the row that failed.
  for (auto& c : cases)
    EXPECT_EQ(c.expected, Rescale(c.v, c.from, c.to)) << c.v << " " << c.from << " " << c.to;
}

// Position 0 gives y0 and position span gives y1; halfway rounds unevenly, since {1,2,255,0} gives
// 127 but {1,2,0,255} gives 128.
TEST(AlphaTable, InterpolateRunsFromTheFirstLevelToTheSecond) {
  struct {
    int32_t x, span, y0, y1, expected;
  } cases[] = {
      {0, 2, 255, 0, 255}, {1, 2, 255, 0, 127},   {2, 2, 255, 0, 0},        {1, 2, 0, 255, 128},
      {7, 9, 40, 40, 40},  {0, 255, 10, 200, 10}, {255, 255, 10, 200, 200},
  };
  for (auto& c : cases)
    EXPECT_EQ(c.expected, Interpolate(c.x, c.span, c.y0, c.y1))
        << c.x << "/" << c.span << " " << c.y0 << ".." << c.y1;
}

TEST(AlphaTable, NamedTablesAndTheIdentity) {
  uint8_t table[kAlphaTableSize];
  // kOpaque fills every entry with 255 and kClear with 0; ends 0 and 255 give the identity, where
  // entry i holds i, and equal ends give a flat table.
  BuildAlphaTable(kOpaque, kOpaque, table);
  for (int i = 0; i < kAlphaTableSize; ++i) ASSERT_EQ(255, table[i]) << i;
  BuildAlphaTable(kClear, kClear, table);
  for (int i = 0; i < kAlphaTableSize; ++i) ASSERT_EQ(0, table[i]) << i;
  BuildAlphaTable(0, 255, table);
  for (int i = 0; i < kAlphaTableSize; ++i) ASSERT_EQ(i, table[i]) << i;
  BuildAlphaTable(127, 127, table);
  for (int i = 0; i < kAlphaTableSize; ++i) ASSERT_EQ(127, table[i]) << i;
}

TEST(AlphaTable, FramesPerSecondOfTheOutputStandards) {
  // Standards 0, 1, 3 and 5 run at 25 frames a second; every other value, negative or out of range
  // included, gives 29.97.
  for (int32_t standard : {0, 1, 3, 5}) EXPECT_EQ(25.0, StandardFrameRate(standard)) << standard;
  for (int32_t standard : {2, 4, 6, -1, 1000}) EXPECT_EQ(29.97, StandardFrameRate(standard));
}

// Times at or below zero give no step, and times above a second are limited to one second's
// frames, so 5000 ms and INT_MAX both give 25.
TEST(AlphaTable, StepsOfAFadeInExtendedPrecision) {
  struct {
    double fps;
    int32_t ms, steps;
  } cases[] = {
      // Plain double arithmetic would give 2 for 40 ms and 26 for 1000 ms.
      {25.0, 40, 1},      {25.0, 100, 3},    {25.0, 200, 6},      {25.0, 1000, 25},
      {29.97, 100, 3},    {29.97, 1000, 30}, {25.0, 0, 0},        {25.0, -40, 0},
      {25.0, INT_MIN, 0}, {25.0, 5000, 25},  {25.0, INT_MAX, 25}, {29.97, 1, 1},
  };
  for (auto& c : cases) EXPECT_EQ(c.steps, FadeSteps(c.fps, c.ms)) << c.fps << " fps, " << c.ms;
}

TEST(AlphaTable, StepsAgreeWithTheExtendedFormatAtEveryMillisecond) {
  // The reference below only equals FadeSteps where long double has a 64-bit mantissa, so on other
  // targets the test is skipped.
  if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "no x87 extended format";
  for (double fps : {25.0, 29.97, 24.0, 23.976, 30.0, 50.0, 59.94, 0.5, 999.999, 12345.678}) {
    int mismatches = 0;
    for (int32_t ms = 1; ms <= 1000; ++ms) {
      // volatile forces the product to be stored as long double between the two multiplications,
      // fps times ms first and then times 0.001; the truncated result plus one is the expected
      // step count.
      volatile long double product = static_cast<long double>(fps) * ms;
      product = product * 0.001L;
      int32_t expected = static_cast<int32_t>(product) + 1;
      // Only the first four mismatches are reported one by one; the count after the loop covers
      // the rest.
      if (FadeSteps(fps, ms) != expected && ++mismatches < 5)
        ADD_FAILURE() << fps << " fps, " << ms << " ms: " << FadeSteps(fps, ms) << " instead of "
                      << expected;
    }
    EXPECT_EQ(0, mismatches) << fps;
  }
}

TEST(AlphaTable, ARateThatNoStandardGivesHasNoInterpolatedFrame) {
  // Zero, negative, huge, infinite and NaN rates all give one step for a second-long fade; a time
  // of 0 still gives none, even at a negative rate.
  for (double fps : {0.0, -25.0, 2e6, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(1, FadeSteps(fps, 1000)) << fps;
  EXPECT_EQ(0, FadeSteps(-25.0, 0));
}

}  // namespace
