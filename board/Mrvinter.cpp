// The driver library state, its loader and MirvaneInterface's connection and unit claims.
#include "board/Mrvinter.h"

#include <cstdlib>

#include "shell/Messages.h"

namespace {

// The stubs take 0 to 6 arguments, ignore them and answer 0. They share the library's convention,
// so a 32-bit caller removes the same argument bytes whether a slot holds a stub or a real entry.
int32_t MRV_STDCALL Stub0() { return 0; }
int32_t MRV_STDCALL Stub1(int32_t) { return 0; }
int32_t MRV_STDCALL Stub2(int32_t, int32_t) { return 0; }
int32_t MRV_STDCALL Stub3(int32_t, int32_t, int32_t) { return 0; }
int32_t MRV_STDCALL Stub4(int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t MRV_STDCALL Stub5(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t MRV_STDCALL Stub6(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

int32_t idTitle;
int32_t idNotConnected;
int32_t idDiffVersion;

void RegisterDriverMessages() {
  idTitle = RegisterMessage("MIRVANE error");
  idNotConnected = RegisterMessage("Device driver not connected");
  idDiffVersion = RegisterMessage(
      "DiffVersion",
      "Program interface version %1\nDriver report version %2.\nConnect to driver anyway?");
}

aMessageUnit driverMessages("driver", kMessageOrderDriver, RegisterDriverMessages);

// Valid units are 0 to 9.
bool ValidUnit(int32_t unit) { return unit >= 0 && unit < kBoardUnits; }

}  // namespace

aDriverProc DriverStub(int32_t count) {
  switch (count) {
    case 0:
      return reinterpret_cast<aDriverProc>(&Stub0);
    case 1:
      return reinterpret_cast<aDriverProc>(&Stub1);
    case 2:
      return reinterpret_cast<aDriverProc>(&Stub2);
    case 3:
      return reinterpret_cast<aDriverProc>(&Stub3);
    case 4:
      return reinterpret_cast<aDriverProc>(&Stub4);
    case 5:
      return reinterpret_cast<aDriverProc>(&Stub5);
    case 6:
      return reinterpret_cast<aDriverProc>(&Stub6);
    default:
      return nullptr;
  }
}

// Stubs in every slot before any other static object of the program can call.
aDriverLibrary DriverLibrary = {nullptr,
                                {
#define MRV_ENTRY(name, count) reinterpret_cast<aDriverProc>(&Stub##count),
#include "board/DriverEntries.h"
#undef MRV_ENTRY
                                }};

// The slot is cleared first, so an entry of a library that has since been freed never survives a
// failed lookup.
bool BindEntry(int32_t slot, const char* name, int32_t argumentCount) {
  if (slot < 0 || slot >= kDriverEntryCount) return false;
  aDriverProc& entry = DriverLibrary.entries[slot];
  entry = nullptr;
  if (DriverLibrary.handle) entry = FindDriverEntry(DriverLibrary.handle, name);
  if (entry) return true;
  // For example, a count of 7 gets a null stub, and the slot falls back to the stub for its own
  // count from kDriverEntryArguments.
  entry = DriverStub(argumentCount);
  // A count the stubs do not cover would leave the slot empty: take the slot's own count.
  if (!entry) entry = DriverStub(kDriverEntryArguments[slot]);
  // False even though a stub now fills the slot: the result tells only whether the library
  // provided the entry.
  return false;
}

bool BindEntryPoints() {
  // Every slot is bound even after a miss, so none is left holding an old pointer.
  bool all = true;
  for (int32_t slot = 0; slot < kDriverEntryCount; ++slot)
    if (!BindEntry(slot, kDriverEntryNames[slot], kDriverEntryArguments[slot])) all = false;
  return all;
}

bool LoadDriverLibrary() {
  if (DriverLibrary.handle) return true;
  DriverLibrary.handle = OpenDriverLibrary(kDriverLibraryName);
  bool usable = false;
  // Only mrvdll_status is bound before the check, and it is called only when the library itself
  // provides it. An answer of 0, or a missing status entry, closes the library again.
  if (BindEntry(kEntry_mrvdll_status, "mrvdll_status", 0) && DriverLibrary.handle)
    usable = MirvaneDriver::mrvdll_status() != 0;
  if (!usable && DriverLibrary.handle) {
    CloseDriverLibrary(DriverLibrary.handle);
    DriverLibrary.handle = nullptr;
  }
  // Without a library every slot gets its stub, and the result is then false.
  return BindEntryPoints();
}

void UnloadDriverLibrary() {
  if (DriverLibrary.handle) CloseDriverLibrary(DriverLibrary.handle);
  DriverLibrary.handle = nullptr;
  // Rebinding after the close puts stubs in every slot, so no slot points into the freed library.
  BindEntryPoints();
}

InitMirvaneAPIClass::InitMirvaneAPIClass() { LoadDriverLibrary(); }

InitMirvaneAPIClass::~InitMirvaneAPIClass() { UnloadDriverLibrary(); }

// After DriverLibrary in this file, so the stubs are in place when it loads.
static InitMirvaneAPIClass driverLoader;

MirvaneInterface* MirvaneBinding = nullptr;

MirvaneInterface::MirvaneInterface()
    : Connected(false),
      Units(),
      MixerA(0),
      MixerB(0),
      MixerMode(0),
      Blend(0),
      OutputStandard(0),
      KeyBlender(0),
      KeyOff(0) {
  // Set first, so the pointer is already in place while the message boxes run and while
  // StartMirror runs.
  MirvaneBinding = this;
  if (!LoadDriverLibrary()) {
    ShowMessageBox(MessageText(idNotConnected), MessageText(idTitle), "x", aStrd());
  } else {
    int32_t version = MirvaneDriver::vdc_get_version();
    // Defaults to 1, so a matching version connects without asking. From the box, 1 connects, 2
    // runs unconnected and any other answer ends the process.
    int answer = 1;
    if (version != kMirvaneVersion) {
      answer = ShowMessageBox(FormatText(MessageText(idDiffVersion),
                                         HexText(static_cast<uint32_t>(kMirvaneVersion), -8),
                                         HexText(static_cast<uint32_t>(version), -8)),
                              MessageText(idTitle), "!", "Yes|No|Cancel");
    }
    if (answer == 1) {
      Connected = true;
    } else if (answer == 2) {
      UnloadDriverLibrary();
    } else {
      UnloadDriverLibrary();
      std::exit(0);
    }
  }
  // Runs even when unconnected; PollUnit then changes nothing.
  static const int32_t pollOrder[kBoardUnits] = {6, 7, 8, 9, 0, 1, 2, 4, 5, 3};
  for (int32_t unit : pollOrder) PollUnit(unit);
  StartMirror();
}

MirvaneInterface::~MirvaneInterface() {
  if (Connected) {
    // Units are given back while the slots still point into the library; unloading afterwards puts
    // the stubs back.
    MirvaneDriver::vdc_unregister_all();
    UnloadDriverLibrary();
    Connected = false;
  }
  if (MirvaneBinding == this) MirvaneBinding = nullptr;
}

bool MirvaneInterface::ClaimUnit(int32_t unit, bool want) {
  if (!ValidUnit(unit)) return false;
  if (!Connected) {
    Units[unit] = want ? kUnitOurs : kUnitFree;
    return want;
  }
  // A unit is registered even when want is false. Giving it up therefore succeeds only if it could
  // first be taken, and a unit held by another process is marked Foreign.
  if (MirvaneDriver::vdc_register(unit) == 0) {
    Units[unit] = kUnitForeign;
    return false;
  }
  if (want) {
    Units[unit] = kUnitOurs;
  } else {
    MirvaneDriver::vdc_unregister(unit);
    Units[unit] = kUnitFree;
  }
  return true;
}

bool MirvaneInterface::PollUnit(int32_t unit) {
  if (!Connected || !ValidUnit(unit)) return false;
  // An Ours unit is registered again rather than queried, so losing it shows up as Foreign; any
  // other unit is only queried.
  int32_t old = Units[unit];
  if (old == kUnitOurs)
    ClaimUnit(unit, true);
  else
    Units[unit] = MirvaneDriver::vdc_is_registered(unit) != 0 ? kUnitForeign : kUnitFree;
  return Units[unit] != old;
}

bool MirvaneInterface::ClaimAllUnits(bool want) {
  if (!Connected) return true;
  static const int32_t claimOrder[kBoardUnits] = {0, 1, 2, 4, 5, 3, 6, 7, 8, 9};
  bool all = true;
  for (int32_t unit : claimOrder)
    if (!ClaimUnit(unit, want)) all = false;
  return all;
}

bool MirvaneInterface::TakeUnit(int32_t unit, bool* wasOurs) {
  *wasOurs = Units[unit] == kUnitOurs;
  return ClaimUnit(unit, true);
}

// wasOurs true claims the unit again and keeps it Ours; false registers the unit and then
// unregisters it, leaving it Free.
bool MirvaneInterface::GiveBackUnit(int32_t unit, bool wasOurs) { return ClaimUnit(unit, wasOurs); }
