#pragma once
// The multimedia mixer functions the audio mixer uses, as a table: the system's by default, a
// scripted device in tests (Wine has no mixer device at all). Windows only.

#include <windows.h>
#include <mmsystem.h>

struct aMixerFunctions {
  UINT(WINAPI* GetNumDevs)();
  MMRESULT(WINAPI* GetDevCaps)(UINT_PTR device, LPMIXERCAPSA caps, UINT size);
  MMRESULT(WINAPI* Open)
  (LPHMIXER mixer, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
  MMRESULT(WINAPI* Close)(HMIXER mixer);
  MMRESULT(WINAPI* GetLineInfo)(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags);
  MMRESULT(WINAPI* GetLineControls)(HMIXEROBJ mixer, LPMIXERLINECONTROLSA controls, DWORD flags);
  MMRESULT(WINAPI* GetControlDetails)(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags);
  MMRESULT(WINAPI* SetControlDetails)(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags);
};

// winmm's own functions.
const aMixerFunctions& SystemMixerFunctions();
// The table every audio mixer uses from its next call on; null puts the system's back. The table
// must outlive its use.
void SetMixerFunctions(const aMixerFunctions* functions);
const aMixerFunctions& MixerFunctions();
