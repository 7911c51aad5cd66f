#pragma once
// The binding to the board's driver library "MRVINTER.DLL": the process-wide entry table that is
// always safe to call, the loader that holds the library for the life of the process, and
// MirvaneInterface, which connects to the driver, claims the board's units for the other board
// parts and mirrors the board's mixer settings (the mixer operations are in Mrvmixer.cpp).

#include <cstdint>

// The library's calling convention: stdcall, so that a 32-bit build removes the right number of
// argument bytes; the 64-bit and native builds have one convention only.
#ifdef _WIN32
#define MRV_STDCALL __stdcall
#else
#define MRV_STDCALL
#endif

// Slot numbers of the entry table, in binding order.
enum aDriverEntry {
#define MRV_ENTRY(name, count) kEntry_##name,
#include "board/DriverEntries.h"
#undef MRV_ENTRY
  kDriverEntryCount
};

// A slot holds the entry as this neutral type; it is cast back to the type of its argument count
// for the call, which is the type it was found or made with.
typedef void (*aDriverProc)();
typedef int32_t(MRV_STDCALL* tDriverEntry0)();
typedef int32_t(MRV_STDCALL* tDriverEntry1)(int32_t);
typedef int32_t(MRV_STDCALL* tDriverEntry2)(int32_t, int32_t);
typedef int32_t(MRV_STDCALL* tDriverEntry3)(int32_t, int32_t, int32_t);
typedef int32_t(MRV_STDCALL* tDriverEntry4)(int32_t, int32_t, int32_t, int32_t);
typedef int32_t(MRV_STDCALL* tDriverEntry5)(int32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t(MRV_STDCALL* tDriverEntry6)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

// The process-wide library state. The entries are never null: each is the library's entry point
// or the stub for its argument count, which answers 0 and touches nothing. Main thread only.
struct aDriverLibrary {
  void* handle;  // null while the library is not loaded
  aDriverProc entries[kDriverEntryCount];
};
extern aDriverLibrary DriverLibrary;

extern const char* const kDriverEntryNames[kDriverEntryCount];
extern const int32_t kDriverEntryArguments[kDriverEntryCount];
extern const char kDriverLibraryName[];  // "MRVINTER.DLL"

// The stub that takes count (0 to 6) 32-bit arguments and answers 0; null for any other count.
aDriverProc DriverStub(int32_t count);

// Sets the slot to the loaded library's entry of that name and returns true; without a library
// or without the name it gets the stub for the argument count and the result is false. A slot
// outside the table is left alone (false).
bool BindEntry(int32_t slot, const char* name, int32_t argumentCount);
// Binds every slot in table order; true only when each one was found in a loaded library.
bool BindEntryPoints();
// true at once while the library is loaded. Otherwise loads it by name, keeps it only when its
// mrvdll_status answers non-zero, and binds every slot (stubs where nothing was found); true
// when the library was kept and every entry point was found.
bool LoadDriverLibrary();
// Frees the library and puts the stubs in every slot; harmless when nothing is loaded.
void UnloadDriverLibrary();

// Holds the library from program start-up (its one static instance) to program end.
class InitMirvaneAPIClass {
 public:
  InitMirvaneAPIClass();
  ~InitMirvaneAPIClass();
};

// The calls the board parts make, each through its slot of the entry table.
namespace MirvaneDriver {
#define MRV_DRIVER_CALL0(name)                                                      \
  inline int32_t name() {                                                           \
    return reinterpret_cast<tDriverEntry0>(DriverLibrary.entries[kEntry_##name])(); \
  }
#define MRV_DRIVER_CALL1(name)                                                       \
  inline int32_t name(int32_t a) {                                                   \
    return reinterpret_cast<tDriverEntry1>(DriverLibrary.entries[kEntry_##name])(a); \
  }
#define MRV_DRIVER_CALL2(name)                                                          \
  inline int32_t name(int32_t a, int32_t b) {                                           \
    return reinterpret_cast<tDriverEntry2>(DriverLibrary.entries[kEntry_##name])(a, b); \
  }
MRV_DRIVER_CALL0(mrvdll_status)
MRV_DRIVER_CALL0(vdc_get_version)
MRV_DRIVER_CALL1(vdc_register)
MRV_DRIVER_CALL1(vdc_unregister)
MRV_DRIVER_CALL1(vdc_is_registered)
MRV_DRIVER_CALL0(vdc_unregister_all)
MRV_DRIVER_CALL1(vdc_source_a_set)
MRV_DRIVER_CALL1(vdc_source_b_set)
MRV_DRIVER_CALL1(vdc_mixer_a_set)
MRV_DRIVER_CALL1(vdc_mixer_b_set)
MRV_DRIVER_CALL1(vdc_mixer_blender_set)
MRV_DRIVER_CALL1(vdc_mixer_alpha_set)
MRV_DRIVER_CALL1(vdc_mixer_border_set)
MRV_DRIVER_CALL1(vdc_mixer_border_alpha_set)
MRV_DRIVER_CALL1(vdc_key_off_set)
MRV_DRIVER_CALL1(vdc_key_blender_set)
MRV_DRIVER_CALL1(vdc_key_mode_set)
MRV_DRIVER_CALL0(vdc_source_a_get)
MRV_DRIVER_CALL0(vdc_source_b_get)
MRV_DRIVER_CALL0(vdc_mixer_a_get)
MRV_DRIVER_CALL0(vdc_mixer_b_get)
MRV_DRIVER_CALL0(vdc_mixer_blender_get)
MRV_DRIVER_CALL0(vdc_mixer_alpha_get)
MRV_DRIVER_CALL0(vdc_key_off_get)
MRV_DRIVER_CALL0(vdc_key_blender_get)
MRV_DRIVER_CALL2(vdc_input_set_enabled_window)
MRV_DRIVER_CALL0(vdc_output_get_standart)
#undef MRV_DRIVER_CALL0
#undef MRV_DRIVER_CALL1
#undef MRV_DRIVER_CALL2
}  // namespace MirvaneDriver

// The interface version this program is written for.
const int32_t kMirvaneVersion = 0x431;

// Board units 0 to 9 and their states.
const int32_t kBoardUnits = 10;
enum aUnitState { kUnitFree = 0, kUnitOurs = 1, kUnitForeign = 2 };

// What each unit guards.
enum {
  kUnitChannelA = 0,  // mixer channel A: source, mix, input window 1
  kUnitChannelB = 1,  // mixer channel B: source, mix, input window 2
  kUnitBlend = 2,     // input window 4 and the blend choice
  kUnitKeyMode = 3,   // keyer mode
  kUnitOutput = 4,    // output mixer: blender, alpha, borders, key off, key blender
};

// The program's one binding to the driver, owned by the main form and built before the engine.
// Unconnected, every board call is skipped; it becomes connected only in its constructor and
// leaves that state only in its destructor. Main thread only.
class MirvaneInterface {
 public:
  // Sets the binding pointer, loads the library (already loaded by the static loader, then at
  // once) and connects: without a usable library it shows "Device driver not connected" and runs
  // unconnected; a driver of another interface version asks "DiffVersion" (Yes connects, No runs
  // unconnected, Cancel unloads the library and ends the process with exit code 0 through the
  // normal exit path). Then polls the units (6, 7, 8, 9, 0, 1, 2, 4, 5, 3) and starts the mirror.
  MirvaneInterface();
  // Connected: gives back every unit of this process and unloads the library. Clears the binding
  // pointer when it points here.
  ~MirvaneInterface();

  bool Connected;
  int32_t Units[kBoardUnits];  // aUnitState per unit; all Free at construction

  // The mirror: what this program wants on the board, corrected by the refresh operations.
  int32_t MixerA;          // channel A code
  int32_t MixerB;          // channel B code (numbered differently from A)
  int32_t MixerMode;       // output mixer mode 0 to 3
  int32_t Blend;           // blend choice 0 or 1
  int32_t OutputStandard;  // the board's output video standard
  int32_t KeyBlender;      // key blender found on the board while the mode was 3
  int32_t KeyOff;          // key off found on the board while the mode was 3

  // Unconnected: the state becomes Ours (want) or Free and the result is want, with no library
  // call. Connected: registers the unit (Foreign and false when another process holds it); then
  // keeps it (Ours) or, for want false, gives it back (Free); true. A unit outside 0..9 is false.
  bool ClaimUnit(int32_t unit, bool want);
  // Refreshes one unit's state (an Ours unit is claimed again, which confirms or loses it); true
  // when the state changed. Unconnected, or a unit outside 0..9: false.
  bool PollUnit(int32_t unit);
  // Claims every unit in the order 0, 1, 2, 4, 5, 3, 6, 7, 8, 9, all of them even after a
  // failure; true when all ten succeeded. Unconnected: true.
  bool ClaimAllUnits(bool want);

  // Mixer operations. Every setter stores its value in the mirror first, then, only while
  // connected, claims the unit that guards it (false with the board untouched when another
  // process holds it), makes the board calls and gives the unit back unless it was Ours before;
  // the result is that of the giving back. Unconnected: false.
  bool SetMixerA(int32_t code);             // unit 0
  bool SetMixerB(int32_t code);             // unit 1
  bool SetMixerMode(int32_t mode);          // unit 4; mode 3 restores a keyer the board reads as 0
  bool SetBlend(int32_t on);                // unit 2; reaches the board only in mixer mode 2
  bool SetWindow(int32_t bit, int32_t on);  // window bit 1, 2 or 4 under units 0, 1 or 2
  bool SetKeyMode(int32_t mode);            // unit 3; the program uses 0 and 8
  // Read the board back into the mirror; true when the field changed. Unconnected: false, no
  // board call.
  bool RefreshMixerA();
  bool RefreshMixerB();
  bool RefreshMixerMode();
  bool RefreshBlend();
  bool RefreshOutputStandard();
  bool RefreshKeyBlender();  // stored only while MixerMode is 3
  bool RefreshKeyOff();      // stored only while MixerMode is 3
  // Reads the board's settings (A, B, blend, mode, standard, key blender, key off) and applies
  // the mode once in full. Run by the constructor.
  void StartMirror();

 private:
  MirvaneInterface(const MirvaneInterface&) = delete;
  MirvaneInterface& operator=(const MirvaneInterface&) = delete;
  // A setter's board calls run between these two: false from TakeUnit leaves the board alone;
  // GiveBackUnit keeps a unit that was Ours and gives back any other.
  bool TakeUnit(int32_t unit, bool* wasOurs);
  bool GiveBackUnit(int32_t unit, bool wasOurs);
  void ApplyMixerMode();
};

// The binding pointer: the one MirvaneInterface, set by its constructor; null before.
extern MirvaneInterface* MirvaneBinding;

// The platform's library calls (Mrvinter_win.cpp; natively there is no library to load).
void* OpenDriverLibrary(const char* name);                     // null on failure
aDriverProc FindDriverEntry(void* library, const char* name);  // null when absent
void CloseDriverLibrary(void* library);
