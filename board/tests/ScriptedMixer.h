// A scripted mixer device in place of winmm's mixer functions: the devices of the machine, the
// speakers destination with its sources and their mute controls, the control values, a failure
// at any step, and a record of what reached the device.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <map>
#include <string>
#include <vector>

#include "board/MixerFunctions.h"

namespace boardtest {

// A test fills the fields, installs the script with Use, runs the code under test and then reads
// calls and values.
struct ScriptedMixer {
  // capsFail makes GetDevCaps refuse that device while the other devices still answer.
  struct Device {
    WORD manufacturer, product;
    bool capsFail;
  };
  struct Source {
    // Reported for the source at the same index: its component type, line ID and number of
    // controls.
    DWORD componentType, lineId, controls;
  };

  std::vector<Device> devices;
  bool openFails = false;
  bool destinationFails = false;
  int sourceFailsAt = -1;  // index of the source whose information cannot be read
  DWORD destinationLine = 100, destinationControls = 1;
  std::vector<Source> sources;
  std::map<DWORD, DWORD> muteControlOf;  // line -> control; a line not here has none to find
  std::map<DWORD, LONG> values;          // control -> value
  // Makes every GetControlDetails fail, though the read is still recorded in calls.
  bool readsFail = false;

  // An open made with a callback or flags gets " with extras", and a close of any handle other
  // than kHandle is recorded as "close of another handle".
  std::vector<std::string> calls;  // "open 2", "set 14 1", "get 11", "close"

  // The usual board mixer: master, line input, wave output, CD and microphone, each with a mute
  // control (10 to 14), as the third of three devices.
  static ScriptedMixer Board() {
    ScriptedMixer m;
    // The board is index 2, the third device, with manufacturer 228 and product 3; the first
    // device shares the manufacturer but not the product.
    m.devices = {{228, 4, false}, {1, 3, false}, {228, 3, false}};
    m.sources = {{MIXERLINE_COMPONENTTYPE_SRC_LINE, 101, 1},
                 {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 102, 2},
                 {MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, 103, 1},
                 {MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 104, 1}};
    m.muteControlOf = {{100, 10}, {101, 11}, {102, 12}, {103, 13}, {104, 14}};
    // Master, line input and wave output start muted (1); CD and microphone start unmuted (0).
    m.values = {{10, 1}, {11, 1}, {12, 1}, {13, 0}, {14, 0}};
    return m;
  }

  // Installs the script as the mixer functions while it lives.
  class Use {
   public:
    // Current is set before the functions are installed, because every scripted function
    // dereferences it unchecked; the destructor undoes both in reverse order.
    explicit Use(ScriptedMixer& m) {
      Current() = &m;
      SetMixerFunctions(&kFunctions);
    }
    ~Use() {
      SetMixerFunctions(nullptr);
      Current() = nullptr;
    }
  };

  // Only one script is current at a time, and a second Use replaces the first.
  static ScriptedMixer*& Current() {
    static ScriptedMixer* current = nullptr;
    return current;
  }

 private:
  // The only handle Open gives out; GetLineInfo refuses any other.
  static const HMIXER kHandle;

  static UINT WINAPI GetNumDevs() { return static_cast<UINT>(Current()->devices.size()); }
  static MMRESULT WINAPI GetDevCaps(UINT_PTR id, LPMIXERCAPSA caps, UINT size) {
    ScriptedMixer& m = *Current();
    // An id past the device list, a size other than MIXERCAPSA or a device with capsFail all give
    // MMSYSERR_BADDEVICEID.
    if (id >= m.devices.size() || size != sizeof(MIXERCAPSA) || m.devices[id].capsFail)
      return MMSYSERR_BADDEVICEID;
    ZeroMemory(caps, size);
    caps->wMid = m.devices[id].manufacturer;
    caps->wPid = m.devices[id].product;
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI Open(LPHMIXER mixer, UINT id, DWORD_PTR callback, DWORD_PTR, DWORD flags) {
    ScriptedMixer& m = *Current();
    // Recorded before openFails is checked, so a failed open still shows in calls.
    m.calls.push_back("open " + std::to_string(id) + (callback || flags ? " with extras" : ""));
    if (m.openFails) return MMSYSERR_ALLOCATED;
    *mixer = kHandle;
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI Close(HMIXER mixer) {
    Current()->calls.push_back(mixer == kHandle ? "close" : "close of another handle");
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI GetLineInfo(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags) {
    ScriptedMixer& m = *Current();
    // Only kHandle is accepted, with MIXER_OBJECTF_HMIXER in the top four flag bits and a
    // full-size MIXERLINEA.
    if (mixer != reinterpret_cast<HMIXEROBJ>(kHandle) || line->cbStruct != sizeof(MIXERLINEA) ||
        (flags & 0xF0000000UL) != MIXER_OBJECTF_HMIXER)
      return MMSYSERR_INVALHANDLE;
    DWORD query = flags & MIXER_GETLINEINFOF_QUERYMASK;
    if (query == MIXER_GETLINEINFOF_COMPONENTTYPE) {
      // Only the speakers destination is found, always as destination 0, with as many connections
      // as there are sources.
      if (m.destinationFails || line->dwComponentType != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS)
        return MIXERR_INVALLINE;
      line->dwDestination = 0;
      line->dwLineID = m.destinationLine;
      line->cConnections = static_cast<DWORD>(m.sources.size());
      line->cControls = m.destinationControls;
      return MMSYSERR_NOERROR;
    }
    if (query == MIXER_GETLINEINFOF_SOURCE) {
      // Sources are looked up by index under destination 0; sourceFailsAt makes just that index
      // fail.
      if (line->dwDestination != 0 || line->dwSource >= m.sources.size() ||
          static_cast<int>(line->dwSource) == m.sourceFailsAt)
        return MIXERR_INVALLINE;
      const Source& s = m.sources[line->dwSource];
      line->dwComponentType = s.componentType;
      line->dwLineID = s.lineId;
      line->cControls = s.controls;
      return MMSYSERR_NOERROR;
    }
    return MMSYSERR_INVALFLAG;
  }
  static MMRESULT WINAPI GetLineControls(HMIXEROBJ, LPMIXERLINECONTROLSA controls, DWORD flags) {
    ScriptedMixer& m = *Current();
    // Only a lookup of the one mute control of a line by its type is answered; a line missing from
    // muteControlOf gives MIXERR_INVALCONTROL.
    if ((flags & MIXER_GETLINECONTROLSF_QUERYMASK) != MIXER_GETLINECONTROLSF_ONEBYTYPE ||
        controls->dwControlType != MIXERCONTROL_CONTROLTYPE_MUTE || controls->cControls != 1 ||
        controls->cbmxctrl != sizeof(MIXERCONTROLA))
      return MMSYSERR_INVALPARAM;
    auto it = m.muteControlOf.find(controls->dwLineID);
    if (it == m.muteControlOf.end()) return MIXERR_INVALCONTROL;
    controls->pamxctrl->dwControlID = it->second;
    return MMSYSERR_NOERROR;
  }
  // The only details shape accepted is a single channel carrying one boolean value.
  static bool OneValue(LPMIXERCONTROLDETAILS d) {
    return d->cbStruct == sizeof(MIXERCONTROLDETAILS) && d->cChannels == 1 &&
           d->cMultipleItems == 0 && d->cbDetails == sizeof(MIXERCONTROLDETAILS_BOOLEAN);
  }
  static MMRESULT WINAPI GetControlDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS d, DWORD) {
    ScriptedMixer& m = *Current();
    // Recorded before any check, so failed reads appear in calls too.
    m.calls.push_back("get " + std::to_string(d->dwControlID));
    // The count check keeps an unknown control from being added to values by the lookup below.
    if (!OneValue(d) || m.readsFail || !m.values.count(d->dwControlID)) return MIXERR_INVALCONTROL;
    static_cast<MIXERCONTROLDETAILS_BOOLEAN*>(d->paDetails)->fValue = m.values[d->dwControlID];
    return MMSYSERR_NOERROR;
  }
  static MMRESULT WINAPI SetControlDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS d, DWORD) {
    ScriptedMixer& m = *Current();
    if (!OneValue(d)) return MMSYSERR_INVALPARAM;
    LONG v = static_cast<MIXERCONTROLDETAILS_BOOLEAN*>(d->paDetails)->fValue;
    // Recorded only after the shape check; any control ID is stored, even one that no line
    // reports.
    m.calls.push_back("set " + std::to_string(d->dwControlID) + " " + std::to_string(v));
    m.values[d->dwControlID] = v;
    return MMSYSERR_NOERROR;
  }

  static constexpr aMixerFunctions kFunctions = {
      GetNumDevs,        GetDevCaps,       Open, Close, GetLineInfo, GetLineControls,
      GetControlDetails, SetControlDetails};
};

inline const HMIXER ScriptedMixer::kHandle =
    reinterpret_cast<HMIXER>(static_cast<uintptr_t>(0x5150));

}  // namespace boardtest
