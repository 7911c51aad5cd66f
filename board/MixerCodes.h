#pragma once
// The board calls behind the mixer codes of the binding's mirror, and the codes that board
// read-backs mean. Channels A and B number their codes differently. Platform-neutral.

#include <cstdint>

#include "board/Mrvinter.h"

// One board call: an entry of the driver table with its one argument.
struct aBoardCall {
  int32_t entry;  // aDriverEntry
  int32_t value;
};

// At most this many calls make up one code.
const int32_t kMaxCodeCalls = 8;

// The calls that set channel A or B to a code (unknown codes as code 0); their count.
int32_t MixerACalls(int32_t code, aBoardCall* calls);
int32_t MixerBCalls(int32_t code, aBoardCall* calls);

// The code of a channel from the board's mix value, or -1 when the source decides; then the code
// from the source value.
int32_t MixerACodeOfMix(int32_t mix);
int32_t MixerACodeOfSource(int32_t source);
int32_t MixerBCodeOfMix(int32_t mix);
int32_t MixerBCodeOfSource(int32_t source);

// Stands, in the calls of mode 3, where the keyer is restored: that depends on what the board
// reads, so the caller makes those calls itself.
const int32_t kRestoreKeyer = -1;

// The calls that set the output mixer mode (unknown modes as 0), with the blend choice that mode 2
// uses: blender and alpha, the keyer, the borders.
int32_t MixerModeCalls(int32_t mode, int32_t blend, aBoardCall* calls);

// The mode from the blender value, or -1 when the alpha value decides; then the mode from it.
int32_t MixerModeOfBlender(int32_t blender);
int32_t MixerModeOfAlpha(int32_t alpha);

// The blender value of mixer mode 2 for a blend choice.
inline int32_t Mode2Blender(int32_t blend) { return blend ? 3 : 2; }
