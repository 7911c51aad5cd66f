#pragma once
// The arithmetic of the keyer's alpha tables and of a fade's length. Platform-neutral.

#include <cstdint>

// A 256-entry table maps alpha i linearly from low (at 0) to high (at 255).
const int32_t kAlphaTableSize = 256;
const int32_t kOpaque = 255;
const int32_t kClear = 0;

// v scaled from the range 0..from to 0..to, truncating toward zero: 0 when to is 0;
// (v * (to + 1) + 1) / (from + 1) when from > to; else (v * to + from / 2) / from. Computed in 64
// bits and limited to the 32-bit range; where the divisor would be 0 the result is 0.
int32_t Rescale(int32_t v, int32_t from, int32_t to);
// From y0 at x = 0 to y1 at x = span.
int32_t Interpolate(int32_t x, int32_t span, int32_t y0, int32_t y1);
// Entry i is Interpolate(i, 255, low, high), kept in a byte.
void BuildAlphaTable(int32_t low, int32_t high, uint8_t* table);

// Frames per second of an output standard: 25 for standards 0, 1, 3 and 5, else 29.97.
double StandardFrameRate(int32_t standard);
// Interpolated frames of a fade of ms milliseconds (limited to 0..1000) at fps: 0 for 0 ms, else
// the product (fps * ms) * 0.001 as the x87 extended format forms it (64-bit mantissa, 0.001 the
// nearest such value), truncated, plus 1. At 25 frames a second 40, 200 and 1000 ms give 1, 6
// and 25 (plain double arithmetic gives 2, 6 and 26). Computed in integers, so neither the
// compiler's long double nor the floating-point unit's precision setting changes it. A rate
// that is not positive, or above a million, gives 1.
int32_t FadeSteps(double fps, int32_t ms);
