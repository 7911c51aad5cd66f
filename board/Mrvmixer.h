#pragma once
// The timeline switcher's mixer object: it owns the host audio mixer, knows whether the
// switcher's timeline plays, and keeps the audio mutes in step with that. (The board's mixer
// and keyer settings are operations of MirvaneInterface, Mrvinter.h.) Main thread only.

#include <cstdint>

#include "board/Mrvamixer.h"
#include "foundation/Strings.h"

// The operator log as the mixer writes to it: LogEnabled and LogWrite (log/Applog.h) unless a
// test puts a recorder in their place. Nothing else logs through it.
struct aMixerLog {
  bool (*Enabled)(int32_t category);
  void (*Write)(int32_t category, aStrd piece0, aStrd piece1, aStrd piece2, aStrd piece3,
                aStrd piece4, aStrd piece5, aStrd piece6, aStrd piece7, aStrd piece8, aStrd piece9);
};
// The log every mixer writes to from its next line on; null puts the operator log back. The
// table must outlive its use.
void SetMixerLog(const aMixerLog* log);

class aMirvaneMixer {
 public:
  aMirvaneMixer();

  aMirvaneAudioMixer AudioMixer;  // first member
  int32_t ActiveChannel;          // the video channel last reported active, 0 to 2; 0 none
  uint8_t Playing;                // the switcher's timeline plays

  // Opens the audio mixer (its result is the answer; the switcher does not use it).
  bool Open();
  void Close();
  // Sets Playing and applies the audio mutes.
  void MarkPlaying(bool playing);
  // Limits the channel to 0..2, logs " SetVideoActive <channel> (" in category 1, makes no
  // channel active (this system offers none to the mixer), applies the audio and logs ")".
  void SetVideoActive(int32_t channel);
  // Wave output muted unless Playing; line input and CD muted; then logs in category 1
  // ", MuteAudio " and the recorded master, line input, wave output and CD mutes in decimal.
  void ApplyAudio();

 private:
  aMirvaneMixer(const aMirvaneMixer&) = delete;
  aMirvaneMixer& operator=(const aMirvaneMixer&) = delete;
};
