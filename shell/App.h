#pragma once
// The application object: the program's identity (path and its parts, and what the version
// resource says), its settings as entries of the entry tree stored under the current user's
// registry key, the message parameters of the message being shown, and the hooks through which
// the shell reaches the program's handlers. One per process, created on first use (the first
// aForm makes it).
//
// The tree below "Application". Every node from "Application" down to the settings is active, so
// that a change of a setting reaches the deferred listeners (the forms' handlers); hooks are not,
// and a call of one reaches its own listeners only.
//   "RootKey"                    the top of every registry path, itself no part of one
//     program key                "Software\" + the version resource's "RootKey", or
//                                "Software\Halvern-Ost\" + the program's base name
//       "Language", "Scale", "Font"   per-user values
//       one key per form              (shell/Form.h), with "Position" and the form's settings
//     "KeyLoad", "KeySave"       hooks called with the entry whose subtree is walked
//   "CallHelp" ... "CallDlog"    hooks called with one text; "CallMess" and "CallDlog" have no
//                                handler of the shell's

#include <cstdint>

#include "foundation/Entries.h"
#include "foundation/PathInfo.h"
#include "foundation/Strings.h"
#include "shell/Language.h"

class aClApp {
 public:
  aStrd programPath;  // a permanent copy of the executable's name
  aStrd version;      // the file version up to its third "."; empty without a version resource
  aStrd build;        // the file version after its third "."
  aPathInfo pathParts;
  int32_t descriptionId;  // "ProgramDescription"
  int32_t informationId;  // "ProgramInformation"

  // Entries: the registry root, the program's key, its load and save hooks and the settings;
  // then the hooks called with one text argument.
  aClEntry rootKey;
  aClEntry programKey;
  aClEntry keyLoad;
  aClEntry keySave;
  aClEntry language;
  aClEntry scale;
  aClEntry font;
  aClEntry callHelp;
  aClEntry callAbout;
  aClEntry callExit;
  aClEntry callMess;
  aClEntry callMessWait;

  // The message being shown: title, icon code and button set; and the answer its handler left.
  aStrd messageTitle;
  aStrd messageIcon;
  aStrd messageButtons;
  int32_t messageResult;

  aClEntry callDMess;
  aClEntry callDWait;
  aClEntry callDlog;

  aClApp();

  // A registry key node named name under the program key (a form's key): active, bit 8. Never
  // under the root of the tree: with no program key the result has no node.
  aClEntry AddKey(aStrd name);
  // A per-user setting under parent (a key node): active, bit 6; takes ownership of value.
  static aClEntry AddSetting(const aClEntry& parent, aStrd name, aClValue* value);

  // Replaces the program path with a permanent copy of path and splits it.
  void SetProgramPath(aStrd path);

  aStrd Folder() const;                // drive and directory, ending in a separator
  aStrd PathWithoutExtension() const;  // drive, directory and base name
  aStrd BaseName() const { return pathParts.fileName; }
  aStrd FileName() const;  // base name and extension

 private:
  aClApp(const aClApp&) = delete;
  aClApp& operator=(const aClApp&) = delete;
};

// The implementation object: binds the standard handlers, reads the version resource, creates
// the program key and "Language", "Scale" and "Font", loads the program key and selects the
// language. It is the language object of the program and adds nothing else.
class aClAppImplement : public aAppLang {
 public:
  explicit aClAppImplement(aClApp& app);
};

// The load and save walks, through the "KeyLoad" and "KeySave" hooks: every per-user value in the
// subtree of entry, descending only into registry key nodes, read from or written to
// HKEY_CURRENT_USER under the path of key nodes from below "RootKey" down; keys are created as
// needed, also when loading. A stored text is given to the entry's value, which takes it as it
// takes any text: an integer out of its range is clamped to it, a number with garbage after it
// is the number, an array takes the numbers it has and keeps its other items, and a text
// without a number leaves the value as it is. A stored text that equals the entry's text changes
// nothing and calls no listener. A value that is missing, not a string or longer
// than kMaxSettingText (a registry value can be far longer than any setting) leaves the entry
// as it is. Registry failures are silent. A walk from a single value handles it in
// its own key (the path of its parent), never at the top of the hive. Values of the second hive
// (bit 7) are not handled: no entry of this program has one.
void KeyLoad(const aClEntry& entry);
void KeySave(const aClEntry& entry);
const int32_t kMaxSettingText = 4096;

// Loads the whole tree from "RootKey" and starts the entry tree; once per process, later calls do
// nothing. True once it has run.
void LoadSettings();
bool SettingsLoaded();
// If the entry tree is started: finishes it (every form stores its state) and saves the whole
// tree. Also the terminate procedure the implementation registers; it always agrees.
void SaveSettings();

// What the version resource of the program says; every text is kept for the process. Empty views
// for what is missing.
struct aVersionInfo {
  aStrd description;  // "FileDescription"
  aStrd fileVersion;  // "FileVersion"
  aStrd company;      // "CompanyName"
  aStrd copyright;    // "LegalCopyright"
  aStrd comments;     // "Comments"
  aStrd rootKey;      // "RootKey"
};
// Reads the first translation's strings of path's version resource; false without one. Platform.
bool ReadVersionInfo(aStrd path, aVersionInfo* info);
// The text before the third "." is the version, the text after it the build; with fewer dots the
// whole text is the version and the build is empty.
void SplitFileVersion(aStrd fileVersion, aStrd* version, aStrd* build);
// Company, then "\n" + copyright, then "\n" + comments, each only when not empty; a temporary
// text.
aStrd InformationText(const aVersionInfo& info);

// The help macro for a keyword: AL("keyword",1).
aStrd HelpMacro(aStrd keyword);

// The process's application object (created, with its implementation, on first use) and its
// implementation; AppImplement() is null until App() has run.
aClApp& App();
aClAppImplement* AppImplement();

// The executable's full name; platform.
aStrd ExecutableName();

// The registry under the current user, as the walks use it; platform (natively there is none:
// opening fails). RegistryCurrentUser() stands for the hive itself.
void* RegistryCurrentUser();
void* RegistryOpenKey(void* parent, aStrd name);  // opens, or creates, a sub-key; null on failure
void RegistryCloseKey(void* key);
// A string value (name empty: the key's default value) of at most kMaxSettingText bytes, cut at
// its first NUL; false for a missing value, another type or a longer one.
bool RegistryReadText(void* key, aStrd name, aStringMaker* text);
// Writes a string value, its terminating NUL included in the length.
bool RegistryWriteText(void* key, aStrd name, aStrd text);
