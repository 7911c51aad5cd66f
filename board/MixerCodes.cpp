// The mixer code tables of channels A and B and of the output mixer modes.
#include "board/MixerCodes.h"

namespace {

// Stores one entry and value at calls[n] and returns the next free index, so each caller chains
// the count; the buffer must already hold room for every call written.
int32_t Put(aBoardCall* calls, int32_t n, int32_t entry, int32_t value) {
  calls[n].entry = entry;
  calls[n].value = value;
  return n + 1;
}

}  // namespace

// Returns the number of calls written, one or two: codes 1 to 3 set only the mix (code 3 gives mix
// 1), code 4 selects source 2 and mix 0, and any other code selects source 0 and mix 0.
int32_t MixerACalls(int32_t code, aBoardCall* calls) {
  int32_t n = 0;
  switch (code) {
    case 1:
      return Put(calls, n, kEntry_vdc_mixer_a_set, 3);
    case 2:
      return Put(calls, n, kEntry_vdc_mixer_a_set, 2);
    case 3:
      return Put(calls, n, kEntry_vdc_mixer_a_set, 1);
    case 4:
      n = Put(calls, n, kEntry_vdc_source_a_set, 2);
      return Put(calls, n, kEntry_vdc_mixer_a_set, 0);
    default:
      n = Put(calls, n, kEntry_vdc_source_a_set, 0);
      return Put(calls, n, kEntry_vdc_mixer_a_set, 0);
  }
}

int32_t MixerBCalls(int32_t code, aBoardCall* calls) {
  int32_t n = 0;
  switch (code) {
    case 1:
      return Put(calls, n, kEntry_vdc_mixer_b_set, 3);
    case 3:
      return Put(calls, n, kEntry_vdc_mixer_b_set, 2);
    case 4:
      return Put(calls, n, kEntry_vdc_source_b_set, 2);  // the mix stays as it is
    case 5:
      return Put(calls, n, kEntry_vdc_mixer_b_set, 1);
    default:
      n = Put(calls, n, kEntry_vdc_source_b_set, 0);
      return Put(calls, n, kEntry_vdc_mixer_b_set, 0);
  }
}

// Inverts MixerACalls for mixes 1 to 3, e.g. mix 1 gives code 3, which sets mix 1 again; any other
// mix gives -1.
int32_t MixerACodeOfMix(int32_t mix) {
  switch (mix) {
    case 1:
      return 3;
    case 2:
      return 2;
    case 3:
      return 1;
    default:
      return -1;
  }
}

// Sources 2 and 3 both give code 4, whose calls select source 2.
int32_t MixerACodeOfSource(int32_t source) { return source == 2 || source == 3 ? 4 : 0; }

int32_t MixerBCodeOfMix(int32_t mix) {
  switch (mix) {
    case 1:
      return 5;
    case 2:
      return 3;
    case 3:
      return 1;
    default:
      return -1;
  }
}

// Only source 2 gives code 4, the code that leaves the mix as it is.
int32_t MixerBCodeOfSource(int32_t source) { return source == 2 ? 4 : 0; }

// Writes four to six calls: the blender (and alpha for modes 2 and 3), then the keyer entries,
// then both border entries.
int32_t MixerModeCalls(int32_t mode, int32_t blend, aBoardCall* calls) {
  int32_t n = 0;
  switch (mode) {
    case 1:
      n = Put(calls, n, kEntry_vdc_mixer_blender_set, 1);
      break;
    case 2:
      n = Put(calls, n, kEntry_vdc_mixer_blender_set, Mode2Blender(blend));
      n = Put(calls, n, kEntry_vdc_mixer_alpha_set, 0);
      break;
    case 3:
      n = Put(calls, n, kEntry_vdc_mixer_blender_set, 2);
      n = Put(calls, n, kEntry_vdc_mixer_alpha_set, 1);
      break;
    default:
      n = Put(calls, n, kEntry_vdc_mixer_blender_set, 0);
      break;
  }
  // Mode 3 puts kRestoreKeyer in place of the two key calls.
  if (mode == 3) {
    n = Put(calls, n, kRestoreKeyer, 0);
  } else {
    n = Put(calls, n, kEntry_vdc_key_off_set, 0);
    n = Put(calls, n, kEntry_vdc_key_blender_set, 0);
  }
  n = Put(calls, n, kEntry_vdc_mixer_border_set, 1);
  return Put(calls, n, kEntry_vdc_mixer_border_alpha_set, mode == 2 ? 1 : 0);
}

// Blenders 0 and 1 name modes 0 and 1; modes 2 and 3 are told apart by the alpha instead.
int32_t MixerModeOfBlender(int32_t blender) {
  switch (blender) {
    case 0:
      return 0;
    case 1:
      return 1;
    default:
      return -1;
  }
}

int32_t MixerModeOfAlpha(int32_t alpha) { return alpha == 1 ? 3 : 2; }
