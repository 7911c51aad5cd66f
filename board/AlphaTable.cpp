// Alpha table arithmetic and the frame count of a fade.
#include "board/AlphaTable.h"

#include <limits>

// The step count is defined on the x87 extended format (64-bit mantissa): another long double
// rounds (fps * ms) * 0.001 differently at the frame boundaries.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be 80-bit");

namespace {

int32_t Limit(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t Rescale(int32_t v, int32_t from, int32_t to) {
  if (to == 0) return 0;
  int64_t v64 = v, from64 = from, to64 = to;
  if (from > to) {
    if (from64 + 1 == 0) return 0;
    return Limit((v64 * (to64 + 1) + 1) / (from64 + 1));
  }
  if (from == 0) return 0;
  return Limit((v64 * to64 + from64 / 2) / from64);
}

int32_t Interpolate(int32_t x, int32_t span, int32_t y0, int32_t y1) {
  int64_t d = static_cast<int64_t>(y1) - y0;
  // A difference beyond the 32-bit range is limited: the levels are bytes in practice.
  int32_t d32 = Limit(d < 0 ? -d : d);
  int64_t step = Rescale(x, span, d32);
  return Limit(d > 0 ? y0 + step : y0 - step);
}

void BuildAlphaTable(int32_t low, int32_t high, uint8_t* table) {
  for (int32_t i = 0; i < kAlphaTableSize; ++i)
    table[i] = static_cast<uint8_t>(Interpolate(i, kAlphaTableSize - 1, low, high));
}

double StandardFrameRate(int32_t standard) {
  switch (standard) {
    case 0:
    case 1:
    case 3:
    case 5:
      return 25.0;
    default:
      return 29.97;
  }
}

int32_t FadeSteps(double fps, int32_t ms) {
  if (ms < 0) ms = 0;
  if (ms > 1000) ms = 1000;
  if (ms == 0) return 0;
  long double product = static_cast<long double>(fps) * ms;
  product = product * 0.001L;
  return static_cast<int32_t>(product) + 1;
}
