#pragma once
// The host audio mixer that the board's sound device installs: found among the machine's mixers
// by its maker and product, with the mute switches of five of its lines. The mixer functions are
// reached through a table (MixerFunctions.h) so that tests can put a scripted device in place of
// the system's. Main thread only.

#include <cstdint>

// Line indexes of the records.
enum {
  kAudioMaster = 0,      // the speakers destination
  kAudioLineInput = 1,   // source of component type line
  kAudioWaveOutput = 2,  // source of component type wave output
  kAudioCd = 3,          // source of component type compact disc
  kAudioMicrophone = 4,  // source of component type microphone
  kAudioLines = 5,
};

// The device's maker and product identifiers.
const uint16_t kAudioManufacturer = 228;
const uint16_t kAudioProduct = 3;

struct aAudioLine {
  int32_t muteControl;  // identifier of the line's mute control; -1 for none
  int32_t mute;         // recorded mute state: 0 off, 1 on, -1 not yet known
};

class aMirvaneAudioMixer {
 public:
  aMirvaneAudioMixer();
  ~aMirvaneAudioMixer();  // closes

  // Closes, starts from fresh records, finds the first device of maker 228 and product 3, opens
  // it, finds the speakers destination and its source lines (a later source of the same type
  // wins) and their mute controls, sends microphone muted and master on, and reads back the
  // line input, CD and wave output mutes. Any failure closes the device again, shows
  // "errMrvAudioMixer" (title "MIRVANE error", icon "x") and gives false.
  bool Open();
  // Closes the device if it is open.
  void Close();
  // Records the state of line 0..4 (other lines are ignored); it reaches the device only while
  // open, not Hold, and the line has a mute control.
  void SetMute(int32_t line, bool mute);
  // Reads the control of line 0..4 into its record and answers it; false while closed, without a
  // control, for another line, or when the read fails (the record is then kept).
  bool GetMute(int32_t line);

  uint8_t IsOpen;        // false at construction
  uint8_t Hold;          // requests are only recorded; true at construction and after Open
  int32_t DeviceNumber;  // the chosen device, -1 when none was found
  uintptr_t Handle;      // the open mixer
  aAudioLine Lines[kAudioLines];

 private:
  aMirvaneAudioMixer(const aMirvaneAudioMixer&) = delete;
  aMirvaneAudioMixer& operator=(const aMirvaneAudioMixer&) = delete;
  bool Fail();
  void FindMuteControl(int32_t line, uint32_t lineId, uint32_t controls);
};
