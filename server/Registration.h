#pragma once
// How the server is found: its command-line switches, the registration data a client's
// activation reads, and the type library's registration.

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

// Bits of ServerSwitches.
enum : uint32_t {
  kSwitchRegServer = 0x1,
  kSwitchUnregServer = 0x2,
  kSwitchAutomation = 0x4,
  kSwitchEmbedding = 0x8,
};

// The switches on a command line whose first argument is the program: an argument that starts
// with "-" or "/" followed by a switch name in any case. Arguments are split at blanks; double
// quotes group (the program path may hold blanks).
uint32_t ServerSwitches(const char* commandLine);

// The program identifier clients activate the class by.
extern const wchar_t kServerProgId[];

// Writes the class's keys below root (HKEY_CLASSES_ROOT for the real thing): the class, its
// local server command (program path quoted when it holds a blank, then " /Automation"), the
// threading model, the program identifier, version and type library. descriptions is the
// co-class's documentation string. Stops at the first write that fails and answers false.
bool WriteServerKeys(HKEY root, const wchar_t* programPath, const wchar_t* description);
// Deletes the class key and the program identifier's key with everything below them. False
// when either could not be deleted (a key that is already gone counts as deleted).
bool DeleteServerKeys(HKEY root);

// Writes the type library's path for the neutral locale 0 and for 1033, each for both widths (keys
// "TypeLib\{library}\1.0\<locale>\win32" and "...\win64"). The system registers it only under its
// own locale 1033 and its own width; Wine's interface marshaling looks only under locale 0, and a
// client of the other width (a 32-bit automation client of the 64-bit server, or the other way
// round) looks under its own width: without these keys it could not be handed the interface. The
// library describes automation types only, so one file serves both widths.
bool WriteTypeLibPaths(HKEY root, const wchar_t* programPath);

// The type library carried in the program file's resources (TYPELIB 1); null when it cannot be
// loaded. The caller releases it.
ITypeLib* LoadServerTypeLib();
// The REGSERVER work: WriteServerKeys under HKEY_CLASSES_ROOT with the co-class's documentation
// string from the type library, then the type library registered from the program file with no
// help folder, and its paths for the neutral locale and either width (WriteTypeLibPaths). False
// when anything failed; callers do not report it.
bool RegisterServer();
// The UNREGSERVER work: DeleteServerKeys under HKEY_CLASSES_ROOT; the type library stays.
bool UnregisterServer();

// The program file's full name; empty when it cannot be had.
const wchar_t* ProgramFileName();
