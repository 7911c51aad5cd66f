// The board's host audio mixer: device search, its lines and mute controls, the starting state.
#include "board/Mrvamixer.h"

#include "board/MixerFunctions.h"
#include "shell/Messages.h"

namespace {

// Both ids are filled when the "audio" message unit runs RegisterAudioMessages; before that they
// are zero.
int32_t idTitle;
int32_t idAudioMixer;

void RegisterAudioMessages() {
  idTitle = RegisterMessage("MIRVANE error");
  idAudioMixer = RegisterMessage("errMrvAudioMixer", "Connect to Mirvane Audio Mixer failed");
}

aMessageUnit audioMessages("audio", kMessageOrderAudio, RegisterAudioMessages);

// Positional initialisation: the order must match the fields of aMixerFunctions one for one.
const aMixerFunctions systemFunctions = {
    mixerGetNumDevs,
    mixerGetDevCapsA,
    mixerOpen,
    mixerClose,
    mixerGetLineInfoA,
    mixerGetLineControlsA,
    mixerGetControlDetailsA,
    mixerSetControlDetails,
};

// One table is shared by every aMirvaneAudioMixer. SetMixerFunctions swaps it, and each call reads
// it afresh.
const aMixerFunctions* functions = &systemFunctions;

HMIXEROBJ Object(uintptr_t handle) { return reinterpret_cast<HMIXEROBJ>(handle); }

// The record a source line of this component type fills; -1 for a type the mixer does not use.
int32_t LineOfType(DWORD componentType) {
  // Only these four source types get a record. The master record is filled from the speakers
  // destination in Open, not here.
  switch (componentType) {
    case MIXERLINE_COMPONENTTYPE_SRC_LINE:
      return kAudioLineInput;
    case MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT:
      return kAudioWaveOutput;
    case MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC:
      return kAudioCd;
    case MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE:
      return kAudioMicrophone;
    default:
      return -1;
  }
}

// One channel, one 32-bit value.
void Details(MIXERCONTROLDETAILS* details, int32_t control, MIXERCONTROLDETAILS_BOOLEAN* value) {
  // One channel with no multiple items means a single MIXERCONTROLDETAILS_BOOLEAN is read or
  // written, applying to the control as a whole.
  ZeroMemory(details, sizeof *details);
  details->cbStruct = sizeof *details;
  details->dwControlID = static_cast<DWORD>(control);
  details->cChannels = 1;
  details->cMultipleItems = 0;
  details->cbDetails = sizeof *value;
  details->paDetails = value;
}

}  // namespace

const aMixerFunctions& SystemMixerFunctions() { return systemFunctions; }

void SetMixerFunctions(const aMixerFunctions* table) {
  // A null table puts the system's functions back.
  functions = table ? table : &systemFunctions;
}

const aMixerFunctions& MixerFunctions() { return *functions; }

// Hold starts at 1, so SetMute before Open only records. No line has a mute control (-1), and each
// state is not yet known (-1).
aMirvaneAudioMixer::aMirvaneAudioMixer() : IsOpen(0), Hold(1), DeviceNumber(-1), Handle(0) {
  for (aAudioLine& line : Lines) line = {-1, -1};
}

aMirvaneAudioMixer::~aMirvaneAudioMixer() { Close(); }

void aMirvaneAudioMixer::Close() {
  if (!IsOpen) return;
  // IsOpen is cleared and Handle zeroed around the close, so a second Close, or the destructor
  // after Fail, does nothing.
  IsOpen = 0;
  functions->Close(reinterpret_cast<HMIXER>(Handle));
  Handle = 0;
}

// Always false, so each failing step in Open can end with return Fail(). The device is closed
// before the box is shown.
bool aMirvaneAudioMixer::Fail() {
  Close();
  ShowMessageBox(MessageText(idAudioMixer), MessageText(idTitle), "x", aStrd());
  return false;
}

void aMirvaneAudioMixer::FindMuteControl(int32_t line, uint32_t lineId, uint32_t controls) {
  // A line without controls is not queried, and its record keeps any control found before.
  if (controls == 0) return;
  MIXERCONTROLA control;
  ZeroMemory(&control, sizeof control);
  control.cbStruct = sizeof control;
  MIXERLINECONTROLSA query;
  ZeroMemory(&query, sizeof query);
  query.cbStruct = sizeof query;
  query.dwLineID = lineId;
  // ONEBYTYPE asks for the line's control of the mute type, returned in the single MIXERCONTROLA.
  query.dwControlType = MIXERCONTROL_CONTROLTYPE_MUTE;
  query.cControls = 1;
  query.cbmxctrl = sizeof control;
  query.pamxctrl = &control;
  // If the query fails, muteControl is left unchanged; a later source of the same type therefore
  // does not erase an earlier control.
  if (functions->GetLineControls(Object(Handle), &query,
                                 MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
      MMSYSERR_NOERROR)
    Lines[line].muteControl = static_cast<int32_t>(control.dwControlID);
}

bool aMirvaneAudioMixer::Open() {
  // Fresh records on each Open. DeviceNumber stays set if a device was found but could not be
  // opened.
  Close();
  for (aAudioLine& line : Lines) line = {-1, -1};
  DeviceNumber = -1;
  UINT devices = functions->GetNumDevs();
  // The first device whose maker and product both match is taken; later matches are not looked at.
  for (UINT i = 0; i < devices; ++i) {
    MIXERCAPSA caps;
    ZeroMemory(&caps, sizeof caps);
    if (functions->GetDevCaps(i, &caps, sizeof caps) == MMSYSERR_NOERROR &&
        caps.wMid == kAudioManufacturer && caps.wPid == kAudioProduct) {
      DeviceNumber = static_cast<int32_t>(i);
      break;
    }
  }
  if (DeviceNumber < 0) return Fail();
  HMIXER mixer = nullptr;
  // Opened with flags 0, so no callback is registered.
  if (functions->Open(&mixer, static_cast<UINT>(DeviceNumber), 0, 0, 0) != MMSYSERR_NOERROR)
    return Fail();
  Handle = reinterpret_cast<uintptr_t>(mixer);
  IsOpen = 1;

  MIXERLINEA destination;
  ZeroMemory(&destination, sizeof destination);
  destination.cbStruct = sizeof destination;
  // The destination is looked up by component type, which fills in its line id, control count and
  // source count.
  destination.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
  if (functions->GetLineInfo(Object(Handle), &destination,
                             MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) !=
      MMSYSERR_NOERROR)
    return Fail();
  FindMuteControl(kAudioMaster, destination.dwLineID, destination.cControls);

  for (DWORD i = 0; i < destination.cConnections; ++i) {
    MIXERLINEA source;
    ZeroMemory(&source, sizeof source);
    source.cbStruct = sizeof source;
    // Sources are addressed by destination index and source index 0 to cConnections − 1.
    source.dwDestination = destination.dwDestination;
    source.dwSource = i;
    if (functions->GetLineInfo(Object(Handle), &source,
                               MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE) !=
        MMSYSERR_NOERROR)
      return Fail();
    int32_t line = LineOfType(source.dwComponentType);
    if (line < 0) continue;
    // A later source of the same type wins where it has a mute control of its own; one without
    // leaves the control found before, which the starting state still needs.
    FindMuteControl(line, source.dwLineID, source.cControls);
  }

  // Hold is lowered only for the two starting states, so they reach the device: the microphone is
  // sent 1 and the master 0. After that, requests are recorded again until Hold is lowered
  // elsewhere.
  Hold = 0;
  SetMute(kAudioMicrophone, true);
  SetMute(kAudioMaster, false);
  Hold = 1;
  // The other three lines are read into their records; the results are not used here.
  GetMute(kAudioLineInput);
  GetMute(kAudioCd);
  GetMute(kAudioWaveOutput);
  return true;
}

void aMirvaneAudioMixer::SetMute(int32_t line, bool mute) {
  // Line numbers outside 0..4 are ignored without touching any record.
  if (line < 0 || line >= kAudioLines) return;
  aAudioLine& record = Lines[line];
  // The record changes even when nothing is sent, so a state set during Hold is kept.
  record.mute = mute ? 1 : 0;
  if (!IsOpen || Hold || record.muteControl == -1) return;
  MIXERCONTROLDETAILS_BOOLEAN value = {static_cast<LONG>(record.mute)};
  MIXERCONTROLDETAILS details;
  Details(&details, record.muteControl, &value);
  functions->SetControlDetails(Object(Handle), &details,
                               MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}

bool aMirvaneAudioMixer::GetMute(int32_t line) {
  if (line < 0 || line >= kAudioLines || !IsOpen) return false;
  aAudioLine& record = Lines[line];
  if (record.muteControl == -1) return false;
  MIXERCONTROLDETAILS_BOOLEAN value = {0};
  MIXERCONTROLDETAILS details;
  Details(&details, record.muteControl, &value);
  if (functions->GetControlDetails(Object(Handle), &details,
                                   MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) !=
      MMSYSERR_NOERROR)
    return false;
  // Reached only on success, so a failed read leaves the earlier record in place.
  record.mute = static_cast<int32_t>(value.fValue);
  return value.fValue != 0;
}
