// The binding's mixer operations (mirror, setters under their units, read-backs) and the
// switcher's mixer object with its audio policy.
#include "board/Mrvmixer.h"

#include "board/MixerCodes.h"
#include "board/Mrvinter.h"
#include "foundation/Strings.h"
#include "log/Applog.h"

using namespace MirvaneDriver;

namespace {

// Every call of the code tables takes one argument.
void MakeCalls(const aBoardCall* calls, int32_t count) {
  // Each entry of the loaded driver's table is cast to the one-argument form and called with the
  // call's value, in table order; a count of 0 calls nothing.
  for (int32_t i = 0; i < count; ++i)
    reinterpret_cast<tDriverEntry1>(DriverLibrary.entries[calls[i].entry])(calls[i].value);
}

const int32_t kLogCategory = 1;

// The operator log is the default; mixerLog points at it until SetMixerLog names another table.
const aMixerLog operatorLog = {LogEnabled, LogWrite};
const aMixerLog* mixerLog = &operatorLog;

bool Logging() { return mixerLog->Enabled(kLogCategory); }

// Takes up to six pieces; the table's remaining four are passed empty.
void Log(aStrd p0, aStrd p1 = aStrd(), aStrd p2 = aStrd(), aStrd p3 = aStrd(), aStrd p4 = aStrd(),
         aStrd p5 = aStrd()) {
  mixerLog->Write(kLogCategory, p0, p1, p2, p3, p4, p5, aStrd(), aStrd(), aStrd(), aStrd());
}

}  // namespace

// A null log brings back the default table, so Logging never calls through a null pointer.
void SetMixerLog(const aMixerLog* log) { mixerLog = log ? log : &operatorLog; }

// --- MirvaneInterface: setters -------------------------------------------------------------------

bool MirvaneInterface::SetMixerA(int32_t code) {
  // The code is stored even when the board is not connected or the unit cannot be taken, so the
  // setting is kept for later; the result is then false.
  MixerA = code;
  bool wasOurs;
  if (!Connected || !TakeUnit(kUnitChannelA, &wasOurs)) return false;
  aBoardCall calls[kMaxCodeCalls];
  // MixerACalls fills at most kMaxCodeCalls calls for the code and returns their count; they run
  // in order under the taken unit, and GiveBackUnit's answer becomes the result.
  MakeCalls(calls, MixerACalls(code, calls));
  return GiveBackUnit(kUnitChannelA, wasOurs);
}

// Same steps as SetMixerA, but channel B numbers its codes differently, so MixerBCalls builds the
// calls.
bool MirvaneInterface::SetMixerB(int32_t code) {
  MixerB = code;
  bool wasOurs;
  if (!Connected || !TakeUnit(kUnitChannelB, &wasOurs)) return false;
  aBoardCall calls[kMaxCodeCalls];
  MakeCalls(calls, MixerBCalls(code, calls));
  return GiveBackUnit(kUnitChannelB, wasOurs);
}

void MirvaneInterface::ApplyMixerMode() {
  aBoardCall calls[kMaxCodeCalls];
  // Plain calls run one at a time. The restore-keyer marker, which mode 3 produces, makes no
  // driver call itself; its value is ignored, and it puts back the KeyOff and KeyBlender that were
  // read while MixerMode was 3.
  int32_t count = MixerModeCalls(MixerMode, Blend, calls);
  for (int32_t i = 0; i < count; ++i) {
    if (calls[i].entry != kRestoreKeyer) {
      MakeCalls(&calls[i], 1);
      continue;
    }
    // Only a keyer that the board reads as 0 gets the values found there at start-up.
    if (vdc_key_off_get() == 0) vdc_key_off_set(KeyOff);
    if (vdc_key_blender_get() == 0) vdc_key_blender_set(KeyBlender);
  }
}

bool MirvaneInterface::SetMixerMode(int32_t mode) {
  MixerMode = mode;
  bool wasOurs;
  if (!Connected || !TakeUnit(kUnitOutput, &wasOurs)) return false;
  // ApplyMixerMode takes no unit of its own; here it runs under the output unit.
  ApplyMixerMode();
  return GiveBackUnit(kUnitOutput, wasOurs);
}

bool MirvaneInterface::SetBlend(int32_t on) {
  Blend = on;
  bool wasOurs;
  if (!Connected || !TakeUnit(kUnitBlend, &wasOurs)) return false;
  // Blend changes the blender only in mode 2, with Mode2Blender turning the flag into a blender
  // value; in other modes Blend is only kept for the next SetMixerMode.
  if (MixerMode == 2) vdc_mixer_blender_set(Mode2Blender(Blend));
  return GiveBackUnit(kUnitBlend, wasOurs);
}

bool MirvaneInterface::SetWindow(int32_t bit, int32_t on) {
  int32_t unit;
  // Window bits 1, 2 and 4 each belong to one unit: channel A, channel B and blend.
  switch (bit) {
    case 1:
      unit = kUnitChannelA;
      break;
    case 2:
      unit = kUnitChannelB;
      break;
    case 4:
      unit = kUnitBlend;
      break;
    default:
      return false;  // no such window, and no unit guards it
  }
  bool wasOurs;
  if (!Connected || !TakeUnit(unit, &wasOurs)) return false;
  vdc_input_set_enabled_window(bit, on);
  return GiveBackUnit(unit, wasOurs);
}

bool MirvaneInterface::SetKeyMode(int32_t mode) {
  bool wasOurs;
  if (!Connected || !TakeUnit(kUnitKeyMode, &wasOurs)) return false;
  vdc_key_mode_set(mode);
  return GiveBackUnit(kUnitKeyMode, wasOurs);
}

// --- MirvaneInterface: read-backs ----------------------------------------------------------------

namespace {

bool Store(int32_t& field, int32_t value) {
  // Returns true only when the value changed, so each Refresh reports whether the mirror moved.
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

bool MirvaneInterface::RefreshMixerA() {
  if (!Connected) return false;
  // When MixerACodeOfMix does not know the mix value, it answers negative and the source value
  // decides; in the tests, mix 0 with source 2 gives code 4.
  int32_t code = MixerACodeOfMix(vdc_mixer_a_get());
  if (code < 0) code = MixerACodeOfSource(vdc_source_a_get());
  return Store(MixerA, code);
}

bool MirvaneInterface::RefreshMixerB() {
  if (!Connected) return false;
  int32_t code = MixerBCodeOfMix(vdc_mixer_b_get());
  if (code < 0) code = MixerBCodeOfSource(vdc_source_b_get());
  return Store(MixerB, code);
}

bool MirvaneInterface::RefreshMixerMode() {
  if (!Connected) return false;
  // The same fallback: the blender decides first, and alpha only when the blender leaves the mode
  // open. In the tests, blender 2 with alpha 1 is mode 3 and with alpha 0 is mode 2.
  int32_t mode = MixerModeOfBlender(vdc_mixer_blender_get());
  if (mode < 0) mode = MixerModeOfAlpha(vdc_mixer_alpha_get());
  return Store(MixerMode, mode);
}

bool MirvaneInterface::RefreshBlend() {
  if (!Connected) return false;
  int32_t blender = vdc_mixer_blender_get();
  // Blender 3 means blend is on and 2 means off; any other blender value leaves Blend alone. Only
  // a mismatch is stored, so the result is true only on a change.
  if (blender == 3 && Blend == 0) return Store(Blend, 1);
  if (blender == 2 && Blend == 1) return Store(Blend, 0);
  return false;
}

bool MirvaneInterface::RefreshOutputStandard() {
  if (!Connected) return false;
  return Store(OutputStandard, vdc_output_get_standart());
}

bool MirvaneInterface::RefreshKeyBlender() {
  if (!Connected) return false;
  int32_t value = vdc_key_blender_get();
  // The board is read in every mode, but && skips Store unless MixerMode is 3, so the keyer value
  // is kept only in that mode; RefreshKeyOff does the same.
  return MixerMode == 3 && Store(KeyBlender, value);
}

bool MirvaneInterface::RefreshKeyOff() {
  if (!Connected) return false;
  int32_t value = vdc_key_off_get();
  return MixerMode == 3 && Store(KeyOff, value);
}

void MirvaneInterface::StartMirror() {
  // The mode is read before the keyer values because RefreshKeyBlender and RefreshKeyOff keep a
  // value only when MixerMode is already 3. The closing SetMixerMode applies the mode it read,
  // which in mode 3 restores those keyer values.
  RefreshMixerA();
  RefreshMixerB();
  RefreshBlend();
  RefreshMixerMode();
  RefreshOutputStandard();
  RefreshKeyBlender();
  RefreshKeyOff();
  SetMixerMode(MixerMode);
}

// --- aMirvaneMixer -------------------------------------------------------------------------------

aMirvaneMixer::aMirvaneMixer() : ActiveChannel(0), Playing(0) {}

bool aMirvaneMixer::Open() { return AudioMixer.Open(); }

void aMirvaneMixer::Close() { AudioMixer.Close(); }

void aMirvaneMixer::MarkPlaying(bool playing) {
  Playing = playing;
  ApplyAudio();
}

void aMirvaneMixer::SetVideoActive(int32_t channel) {
  // The clamped channel only reaches the log line; ActiveChannel becomes 0 whatever was asked.
  if (channel < 0) channel = 0;
  if (channel > 2) channel = 2;
  // The line opened here stays open, so ApplyAudio's mute report lands inside it before the
  // closing parenthesis.
  if (Logging()) Log(" SetVideoActive ", IntText(channel), " (");
  ActiveChannel = 0;  // no video channel is offered to the mixer in this system
  ApplyAudio();
  if (Logging()) Log(")");
}

void aMirvaneMixer::ApplyAudio() {
  // All three mutes are set on every call, not only when something changed.
  AudioMixer.SetMute(kAudioWaveOutput, !Playing);
  // Neither video channel is active, so their audio stays muted.
  AudioMixer.SetMute(kAudioLineInput, true);
  AudioMixer.SetMute(kAudioCd, true);
  if (Logging()) {
    // Logs the mutes that AudioMixer.Lines records rather than the ones just asked for; the master
    // line is reported but never set here.
    const aAudioLine* lines = AudioMixer.Lines;
    Log(", MuteAudio ", IntText(lines[kAudioMaster].mute), IntText(lines[kAudioLineInput].mute),
        IntText(lines[kAudioWaveOutput].mute), IntText(lines[kAudioCd].mute));
  }
}
