#pragma once
// A fixture for tests of the settings: the program key in the registry (the test prefix's, under
// Wine) is removed before and after each test, so no test loads what another one saved, and the
// entry tree is started. The shell's tests share that key and run one at a time (RESOURCE_LOCK
// in shell/CMakeLists.txt). Also: the program moved into a folder of its own for translation
// files, and form rectangles made and printed.

#include <gtest/gtest.h>

#include <string>

#include "foundation/Entries.h"
#include "shell/App.h"
#include "shell/Form.h"
#include "testing/ScriptedAnswerer.h"
#include "testing/TempDir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace mrvtest {

// The program key's name below HKEY_CURRENT_USER ("Software\Halvern-Ost\shell_tests").
inline std::string ProgramKeyName() {
  aClNode* key = App().programKey.node;
  return key ? Str(key->key.text) : std::string();
}

inline void RemoveProgramKey() {
#ifdef _WIN32
  std::string name = ProgramKeyName();
  if (!name.empty()) RegDeleteTreeA(HKEY_CURRENT_USER, name.c_str());
#endif
}

// While it lives the program is "prog.exe" in a folder of its own, where translation files are
// written; then the program and its default language are back.
class ProgramInFolder {
 public:
  ProgramInFolder() : saved_(App().programPath) {
    std::string exe = dir.Path() + kSeparator + "prog.exe";
    App().SetProgramPath(aStrd(exe.c_str()));
  }
  ~ProgramInFolder() {
    App().SetProgramPath(saved_);
    AppImplement()->SelectLanguage("-- Default --");
  }
  ProgramInFolder(const ProgramInFolder&) = delete;
  ProgramInFolder& operator=(const ProgramInFolder&) = delete;
  TempDir dir;

 private:
  aStrd saved_;
};

inline aFormRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return {left, top, right, bottom};
}

inline std::string RectText(const aFormRect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
         " " + std::to_string(r.bottom);
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveProgramKey();
    aClApp& app = App();
    for (aClNode* n : {app.language.node, app.scale.node, app.font.node})
      if (n && n->value) n->value->Reset();
    // Once per process; a test that saved the settings has finished the tree, and the next one
    // starts it again.
    LoadSettings();
    StartTree();
  }
  void TearDown() override { RemoveProgramKey(); }
};

}  // namespace mrvtest
