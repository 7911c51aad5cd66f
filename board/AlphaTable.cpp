// Alpha table arithmetic and the frame count of a fade.
#include "board/AlphaTable.h"

#include <cmath>
#include <limits>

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

namespace {

// An unsigned 128-bit number as two halves, for the one product below.
struct aWide {
  uint64_t high, low;
};

aWide Multiply(uint64_t a, uint64_t b) {
  uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
}

int32_t BitLength(uint64_t v) {
  int32_t n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

// 0.001 in the x87 extended format: kMilli * 2^-73, the 64-bit mantissa rounded to nearest.
const uint64_t kMilli = 9444732965739290427ull;

}  // namespace

int32_t FadeSteps(double fps, int32_t ms) {
  if (ms < 0) ms = 0;
  if (ms > 1000) ms = 1000;
  if (ms == 0) return 0;
  // A rate the output standards never give counts no interpolated frame.
  if (!(fps > 0) || fps > 1e6) return 1;
  // The product is formed exactly as the x87 unit forms it at full precision, but in integers:
  // a floating-point unit set to less precision (some libraries lower it for a whole process)
  // would round 40 ms at 25 frames a second up to a whole frame.
  int exponent = 0;
  double fraction = std::frexp(fps, &exponent);  // fps = fraction * 2^exponent
  uint64_t rate = static_cast<uint64_t>(std::ldexp(fraction, 53));
  uint64_t rateTimesMs = rate * static_cast<uint64_t>(ms);  // below 2^63: exact, as in extended
  aWide product = Multiply(rateTimesMs, kMilli);  // value: product * 2^(exponent - 53 - 73)
  int32_t length = product.high ? 64 + BitLength(product.high) : BitLength(product.low);
  int32_t shift = length > 64 ? length - 64 : 0;
  uint64_t mantissa = product.low;
  if (shift > 0) {
    // Round the 128-bit product to 64 significant bits, ties to even, as the unit does.
    mantissa = (product.high << (64 - shift)) | (product.low >> shift);
    uint64_t rest = product.low & ((uint64_t(1) << shift) - 1);
    uint64_t half = uint64_t(1) << (shift - 1);
    if (rest > half || (rest == half && (mantissa & 1))) {
      if (++mantissa == 0) {
        mantissa = uint64_t(1) << 63;
        ++shift;
      }
    }
  }
  int32_t scale = shift + exponent - 53 - 73;  // the rounded value is mantissa * 2^scale
  uint64_t whole = 0;
  if (scale >= 0)
    whole = scale < 8 ? mantissa << scale : 1000000;  // never for the rates above
  else if (scale > -64)
    whole = mantissa >> -scale;
  return static_cast<int32_t>(whole) + 1;
}
