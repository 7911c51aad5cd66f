// The settings against the real registry of the test prefix, read back through the registry API.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Entries.h"
#include "shell/App.h"
#include "shell/Application.h"
#include "shell/Form.h"
#include "shell/tests/SettingsTest.h"
#include "testing/ScriptedAnswerer.h"
#include "testing/TempDir.h"

namespace {

using mrvtest::ProgramKeyName;
using mrvtest::Rect;
using mrvtest::RectText;
using mrvtest::SettingsTest;
using mrvtest::Str;

// An empty sub names the program key itself; any other sub is joined below it with one backslash,
// so "RegShownForm" gives the program key's name followed by "\RegShownForm".
std::string KeyPath(const std::string& sub) {
  return sub.empty() ? ProgramKeyName() : ProgramKeyName() + "\\" + sub;
}

// Opened with read access only, so a key that cannot be opened for any reason counts as missing;
// the handle is closed again at once.
bool KeyExists(const std::string& sub) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// A value as it is stored: its type and its bytes ("" and type 0 when missing).
struct Stored {
  // 0 marks a value that could not be opened or read. REG_NONE is also 0, so such a stored value
  // reads as missing too.
  DWORD type = 0;
  std::string bytes;
  // A string value's text without its terminating NUL; "(missing)" or "(type n)" otherwise.
  std::string Text() const {
    if (type == 0) return "(missing)";
    if (type != REG_SZ) return "(type " + std::to_string(type) + ")";
    // A REG_SZ value without a final NUL gets a prefix so it never equals the plain text; bytes
    // "90" stored alone give "(no NUL) 90".
    if (bytes.empty() || bytes.back() != '\0') return "(no NUL) " + bytes;
    return bytes.substr(0, bytes.size() - 1);
  }
};

Stored Read(const std::string& sub, const char* name) {
  Stored s;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return s;
  DWORD type = 0, size = 0;
  // The first query passes no buffer and only learns the type and the size in bytes; the second
  // fills the buffer of that size.
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    s.bytes.resize(size);
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&s.bytes[0]), &size) ==
        ERROR_SUCCESS) {
      // The type is set only when the second read succeeds, so a value that fails to read stays
      // "(missing)".
      s.type = type;
      // The size is set again from what the second query reports as written.
      s.bytes.resize(size);
    }
  }
  RegCloseKey(key);
  return s;
}

void Write(const std::string& sub, const char* name, DWORD type, const std::string& bytes) {
  HKEY key;
  // ASSERT_EQ leaves this void helper on failure, so no value is set into a key that could not be
  // made; the key path is created when the fixture has removed it.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(sub).c_str(), 0, nullptr, 0,
                                           KEY_WRITE, nullptr, &key, nullptr));
  // The bytes go in exactly as given, with no NUL added, which lets the cases below store
  // unterminated, cut or non-string values.
  EXPECT_EQ(ERROR_SUCCESS,
            RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())));
  RegCloseKey(key);
}

// A string value with its NUL, as a program writes it.
void WriteText(const std::string& sub, const char* name, const std::string& text) {
  // The stored size counts the NUL, which is why the save test expects strlen + 1 bytes.
  Write(sub, name, REG_SZ, text + std::string(1, '\0'));
}

// Its own suite name for these tests, with SettingsTest's removal of the program key before and
// after each one.
class Registry : public SettingsTest {};

TEST_F(Registry, TheProgramKeyIsNamedAfterTheProgramWithoutAVersionResource) {
  EXPECT_EQ("Software\\Halvern-Ost\\shell_tests", ProgramKeyName());
  // The program key hangs directly below the root node of the entry tree.
  EXPECT_EQ(App().rootKey.node, App().programKey.node->parent);
}

TEST_F(Registry, ASaveWritesTheProgramsValuesAndEachFormsUnderItsKey) {
  aWinForm shown("RegShownForm", "", Rect(5, 6, 305, 206));
  aForm shownState(shown);
  aWinForm quiet("RegQuietForm", "", Rect(7, 8, 207, 108));
  aForm quietState(quiet);
  shown.Show();
  CallHook(App().font.node, "\"Arial\",10");
  CallHook(App().scale.node, "90");
  shown.SetNormalRect(Rect(100, 120, 500, 420));
  // A key node with a value of its own keeps it in the key's default value.
  aClEntry keyed(App().programKey, "Keyed", new aClString("the key's own text"),
                 aFlags(1u << kNodeActive | 1u << kNodePerUser | 1u << kNodeRegistryKey));
  // A setting added below a key node is a value in that key, not a subkey of its own, as the
  // checks on "Keyed\Inner" show.
  aClApp::AddSetting(keyed, "Inner", new aClInt(7, 0, 9));

  SaveSettings();

  struct {
    const char* sub;
    const char* name;
    const char* text;
  } expected[] = {
      {"", "Language", "-- Default --"},
      {"", "Scale", "90"},
      {"", "Font", "\"Arial\",10"},
      {"RegShownForm", "Position", "100 120 500 420 0 1"},
      // Never shown: no placement of its own is stored, but the final save writes what the entry
      // holds, the design placement.
      {"RegQuietForm", "Position", "7 8 207 108 0 0"},
      {"Keyed", "", "the key's own text"},
      {"Keyed", "Inner", "7"},
  };
  for (auto& e : expected) {
    Stored s = Read(e.sub, e.name);
    EXPECT_EQ(e.text, s.Text()) << e.sub << "\\" << e.name;
    // The size check makes sure exactly one NUL follows the text, with nothing padded after it.
    EXPECT_EQ(strlen(e.text) + 1, s.bytes.size()) << e.sub << "\\" << e.name;
  }
  EXPECT_EQ("(missing)", Read("", "Keyed").Text());
  EXPECT_FALSE(KeyExists("Keyed\\Inner"));
  EXPECT_FALSE(KeyExists("KeyLoad"));
}

TEST_F(Registry, ALoadRestoresTheValuesAndCreatesMissingKeys) {
  WriteText("", "Scale", "150");
  WriteText("", "Font", "\"Courier New\",12,ch204,Bold");
  // Written before the form exists: building the aForm already reads the Position, so the
  // rectangle is right before any KeyLoad.
  WriteText("RegLoadForm", "Position", "200 100 600 400 0 1");
  aWinForm form("RegLoadForm", "", Rect(0, 0, 300, 200));
  aForm state(form);
  EXPECT_EQ("200 100 600 400", RectText(form.rect));
  EXPECT_FALSE(form.Visible());  // the saved visibility is not applied
  aWinForm other("RegOtherForm", "", Rect(0, 0, 300, 200));
  aForm otherState(other);

  KeyLoad(App().programKey);
  EXPECT_EQ("150", Str(App().scale.Text()));
  EXPECT_EQ("\"Courier New\",12,ch204,Bold", Str(App().font.Text()));
  // Through the tree: both forms scaled and took the font.
  EXPECT_EQ("200 100 800 550", RectText(form.rect));
  EXPECT_EQ(150, otherState.scale);
  EXPECT_EQ("Courier New", Str(form.font.face.View()));
  EXPECT_TRUE(form.font.bold);
  EXPECT_TRUE(other.font.Equals(form.font));

  mrvtest::RemoveProgramKey();
  ASSERT_FALSE(KeyExists(""));
  // Loading from the root with no key at all creates the program key and each form's key but
  // writes no values into them.
  KeyLoad(App().rootKey);
  EXPECT_TRUE(KeyExists(""));
  EXPECT_TRUE(KeyExists("RegLoadForm"));
  EXPECT_TRUE(KeyExists("RegOtherForm"));
  EXPECT_EQ("(missing)", Read("", "Scale").Text());
  EXPECT_EQ("150", Str(App().scale.Text()));  // a missing value leaves the entry as it is
}

// Scale is held between 80 and 200 and read from the number at the start of the text; a value of
// the wrong type, no number, or a text too long leaves the entry unchanged.
TEST_F(Registry, StoredValuesAreTakenAsTheirEntriesTakeAnyTextAndNothingElseIsLost) {
  std::string tooLong(5000, '1');
  struct {
    const char* name;
    const char* value;
    DWORD type;
    std::string bytes;
    const char* taken;  // the entry's text after the load
  } cases[] = {
      {"a Scale above its range is its top", "Scale", REG_SZ, std::string("300", 4), "200"},
      {"a Scale below its range is its bottom", "Scale", REG_SZ, std::string("50", 3), "80"},
      {"a Scale of 0 is the bottom", "Scale", REG_SZ, std::string("0", 2), "80"},
      {"a Scale of on is 1, so the bottom", "Scale", REG_SZ, std::string("on", 3), "80"},
      {"a Scale with garbage after the number is the number", "Scale", REG_SZ,
       std::string("120x", 5), "120"},
      {"a Scale cut by a NUL is what stands before it", "Scale", REG_SZ,
       std::string("12\0"
                   "0",
                   5),
       "80"},
      {"a Scale of more digits than any number is the top", "Scale", REG_SZ, "99999999999999999999",
       "200"},
      {"a Scale without a number is kept", "Scale", REG_SZ, std::string("abc", 4), "150"},
      {"an empty Scale is kept", "Scale", REG_SZ, std::string("", 1), "150"},
      {"a Scale that is a number, not a string, is kept", "Scale", REG_DWORD,
       std::string("\x78\0\0\0", 4), "150"},
      {"a Scale far too long is kept", "Scale", REG_SZ, tooLong + std::string(1, '\0'), "150"},
      {"a Font that is binary is kept", "Font", REG_BINARY, std::string("\xff\x00\x01\"", 4),
       "\"Tahoma\",9"},
      {"a Font far too long is kept", "Font", REG_SZ, "\"" + tooLong + "\"" + std::string(1, '\0'),
       "\"Tahoma\",9"},
      {"a Language of several strings is kept", "Language", REG_MULTI_SZ,
       std::string("German\0Russian\0\0", 16), "-- Default --"},
      {"a Language to be expanded is kept", "Language", REG_EXPAND_SZ, std::string("%TEMP%", 7),
       "-- Default --"},
  };
  aClApp& app = App();
  // The three program values whose text is checked after each load.
  aClEntry entries[] = {app.scale, app.font, app.language};
  for (auto& c : cases) {
    // Each case starts from Scale 150 and Font "Tahoma",9 and an empty program key, so no case
    // sees another's value.
    CallHook(app.scale.node, "150");
    CallHook(app.font.node, "\"Tahoma\",9");
    mrvtest::RemoveProgramKey();
    Write("", c.value, c.type, c.bytes);
    WriteText("", "Unrelated", "kept");
    // A good value beside the bad one is still taken.
    if (std::string(c.value) != "Font") WriteText("", "Font", "\"Arial\",11");
    KeyLoad(app.programKey);
    for (const aClEntry& e : entries) {
      std::string name = Str(e.node->key.text);
      if (name == c.value)
        EXPECT_EQ(c.taken, Str(e.Text())) << c.name;
      else if (name == "Font")
        EXPECT_EQ("\"Arial\",11", Str(e.Text())) << c.name;
    }
    // Only the Language cases write a Language, and those are all refused, so it stays at the
    // default.
    EXPECT_EQ("-- Default --", Str(app.language.Text())) << c.name;
    KeySave(app.programKey);
    // A save after the load leaves values it has no entry for in place.
    EXPECT_EQ("kept", Read("", "Unrelated").Text()) << c.name;
    // The save writes what the entry holds: the taken Scale in the Scale cases, the 150 set by the
    // hook in the others.
    EXPECT_EQ(std::string(c.value) == "Scale" ? c.taken : "150", Read("", "Scale").Text())
        << c.name;
  }
}

TEST_F(Registry, AStoredArrayAssignsTheNumbersItHas) {
  struct {
    const char* name;
    const char* stored;
    const char* position;  // "Position" after the load
    const char* rect;      // the form's rectangle
  } cases[] = {
      {"two numbers move the form and keep its design size", "50 60", "50 60 330 240 0 0",
       "50 60 330 240"},
      {"a number with garbage is the number", "10 20 30 4x 0 1", "10 20 30 4 0 1", "10 20 30 40"},
      {"a seventh number is kept beside the six", "10 20 30 40 0 1 7", "10 20 30 40 0 1 7",
       "10 20 30 40"},
      {"words that are no numbers keep the design", "a b c d e f", "30 40 330 240 0 0",
       "30 40 330 240"},
      {"an empty text keeps the design", "", "30 40 330 240 0 0", "30 40 330 240"},
  };
  // Counts the cases so each gets a key and form name of its own.
  int32_t n = 0;
  for (auto& c : cases) {
    // A form's entries outlive it with their values: each case has a form of its own.
    std::string key = "RegArrayForm" + std::to_string(n++);
    mrvtest::RemoveProgramKey();
    WriteText(key, "Position", c.stored);
    WriteText(key, "Categories", "0");
    WriteText(key, "Other", "kept");
    aWinForm form(aStrd(key.c_str()), "", Rect(30, 40, 330, 240));
    aForm state(form);
    aClEntry categories = state.AddSetting(
        "Categories", new aClArray(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1));
    // Load runs after AddSetting, so Categories is read together with the Position.
    state.Load();
    EXPECT_EQ(c.position, Str(state.position.Text())) << c.name;
    EXPECT_EQ(c.rect, RectText(form.rect)) << c.name;
    // "0" turns the master switch off and keeps the other switches.
    EXPECT_EQ("0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", Str(categories.Text())) << c.name;
    // Saving the form's key writes Position and Categories back and leaves the "Other" value
    // alone.
    KeySave(state.Key());
    EXPECT_EQ("kept", Read(key, "Other").Text()) << c.name;
  }
}

TEST_F(Registry, ALanguageLoadedAgainUnchangedIsNotSelectedAgain) {
  mrvtest::ProgramInFolder program;
  mrvtest::ScriptedAnswerer answerer;
  // The program folder holds no progMissing.lng, so selecting this language shows one error box.
  WriteText("", "Language", "Missing");
  // The implementation's load of the program key, then the whole tree's at the first form.
  KeyLoad(App().programKey);
  // The second load meets the same text and selects nothing, which keeps the count of shown boxes
  // at 1.
  KeyLoad(App().rootKey);
  ASSERT_EQ(1u, answerer.shown.size());
  EXPECT_EQ("Error", answerer.shown[0].title);
  EXPECT_NE(std::string::npos, answerer.shown[0].text.find("progMissing.lng"));
  // A change is selected, and reported, as ever.
  WriteText("", "Language", "Other");
  KeyLoad(App().rootKey);
  EXPECT_EQ(2u, answerer.shown.size());
  // Back to the default language, so nothing selected here carries into later tests.
  CallHook(App().language.node, "-- Default --");
}

TEST_F(Registry, AFontWithAnUnterminatedQuoteGivesTheTemplate) {
  aWinForm form("RegFontForm", "", Rect(0, 0, 300, 200));
  form.font.face.Assign("Design Face");
  aForm state(form);
  CallHook(App().font.node, "\"Arial\",12");
  ASSERT_EQ("Arial", Str(form.font.face.View()));
  // The quote has no closing partner: the entry keeps the text as it came, but the form's font
  // falls back to the template, not to the design face or the earlier Arial.
  WriteText("", "Font", "\"Arial,12,ch204,Bold");
  KeyLoad(App().programKey);
  EXPECT_EQ("\"Arial,12,ch204,Bold", Str(App().font.Text()));
  EXPECT_TRUE(form.font.Equals(aForm::FontTemplate())) << Str(form.font.face.View());
}

TEST_F(Registry, AWalkFromASingleValueHandlesItInItsOwnKey) {
  aWinForm form("RegSingleForm", "", Rect(0, 0, 300, 200));
  aForm state(form);
  aClEntry folder = state.AddSetting("Folder", "C:\\logs\\");
  // Saving from one entry writes only that value, into its form's key.
  KeySave(folder);
  EXPECT_EQ("C:\\logs\\", Read("RegSingleForm", "Folder").Text());
  EXPECT_EQ("(missing)", Read("RegSingleForm", "Position").Text());  // only that value
  HKEY top;
  // A null subkey opens HKEY_CURRENT_USER itself, to check the value was not written at the top.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &top));
  EXPECT_NE(ERROR_SUCCESS, RegQueryValueExA(top, "Folder", nullptr, nullptr, nullptr, nullptr));
  RegCloseKey(top);
  WriteText("RegSingleForm", "Folder", "D:\\other\\");
  KeyLoad(folder);
  EXPECT_EQ("D:\\other\\", Str(folder.Text()));
}

TEST_F(Registry, ALoadedLanguageSelectsItselfAndReachesTheFormsTexts) {
  mrvtest::ProgramInFolder program;
  // The file is named after the program plus the language; its first line is the text key and the
  // second its translation.
  program.dir.Write("progGerman.lng", "#RegTest caption\r\nFormular\r\n");
  // The text key stands before the ";" and the text shown without a translation after it.
  aWinForm form("RegLanguageForm", "#RegTest caption;A form", Rect(0, 0, 300, 200));
  aForm state(form);
  ASSERT_EQ("A form", Str(form.Caption()));
  WriteText("", "Language", "German");
  KeyLoad(App().programKey);
  EXPECT_EQ("German", Str(App().language.Text()));
  EXPECT_EQ(1, AppImplement()->FileCount());
  EXPECT_EQ("Formular", Str(form.Caption()));
}

TEST_F(Registry, ASavedStateIsRestoredAsTheFormsButtonsAllow) {
  struct {
    const char* name;
    bool minimize, maximize;
    const char* saved;
    int32_t state;
  } cases[] = {
      {"maximised with a maximise button", true, true, "10 10 310 210 2 0", kWindowStateMaximized},
      {"maximised without one", true, false, "10 10 310 210 2 0", kWindowStateNormal},
      {"minimised with a minimise button", true, true, "10 10 310 210 1 0", kWindowStateMinimized},
      {"minimised without one", false, true, "10 10 310 210 1 0", kWindowStateNormal},
  };
  for (auto& c : cases) {
    WriteText("RegStateForm", "Position", c.saved);
    aFormDesign design(Rect(0, 0, 100, 100));
    design.minimizeButton = c.minimize;
    design.maximizeButton = c.maximize;
    aWinForm form("RegStateForm", "", design);
    aForm state(form);
    // A saved maximised or minimised state is taken only when the design has the matching button;
    // otherwise the form opens normal.
    EXPECT_EQ(c.state, form.WindowState()) << c.name;
    // The normal rectangle comes from the saved text in every case, whatever the state.
    EXPECT_EQ("10 10 310 210", RectText(form.NormalRect())) << c.name;
  }
}

TEST_F(Registry, TerminatingTheApplicationSavesTheSettings) {
  // The lambdas below capture nothing, so the counter and the answer they use are static and reset
  // at the start of the test.
  static int quits;
  quits = 0;
  aApplication& application = Application();
  auto savedQuit = application.quit;
  application.quit = [] { quits++; };
  aWinForm form("RegExitForm", "", Rect(0, 0, 300, 200));
  aForm state(form);
  form.Show();
  form.SetNormalRect(Rect(40, 50, 440, 350));
  CallHook(App().scale.node, "110");
  // A procedure registered after the settings' save refuses first: nothing is saved, and the
  // settings stay live.
  static bool agree;
  agree = false;
  auto ask = [](void*) { return agree; };
  application.AddTerminateProc(ask, nullptr);
  // The refusing procedure stops the exit before anything is saved or the tree is finished.
  CallHook(App().callExit.node, aStrd());
  EXPECT_EQ(0, quits);
  EXPECT_TRUE(aClRoot::Get().started);
  EXPECT_EQ("(missing)", Read("", "Scale").Text());
  agree = true;
  CallHook(App().callExit.node, aStrd());
  application.RemoveTerminateProc(ask, nullptr);
  // The application's quit is put back before the checks, so later tests get it whatever fails
  // here.
  application.quit = savedQuit;
  EXPECT_EQ(1, quits);
  EXPECT_FALSE(aClRoot::Get().started);
  EXPECT_EQ("110", Read("", "Scale").Text());
  // The normal rectangle 400 x 300 at Scale 110 becomes 440 x 330: 40 50 480 380, saved with state
  // 0 and shown 1.
  EXPECT_EQ("40 50 480 380 0 1", Read("RegExitForm", "Position").Text());
}

TEST_F(Registry, WithoutADisplayATopLevelFormIsAModelAndTheHiddenOneHasAWindow) {
  aWinForm hidden("RegHiddenForm", "RegHiddenForm caption", Rect(0, 0, 300, 200));
  aForm hiddenState(hidden);
  aWinForm visible("RegVisibleForm", "", Rect(0, 0, 300, 200));
  aForm visibleState(visible);
  // A message-only window can be made without a display, while the top-level window fails and the
  // form keeps no window.
  ASSERT_TRUE(hidden.CreateFormWindow(kFormMessageOnly));
  EXPECT_EQ(kFormMessageOnly, hidden.WindowKind());
  EXPECT_FALSE(visible.CreateFormWindow(kFormTopLevel));
  EXPECT_EQ(kFormNoWindow, visible.WindowKind());
  // HWND_MESSAGE limits the search to message-only windows, where the hidden form's caption must
  // be found.
  HWND found = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, "RegHiddenForm caption");
  EXPECT_EQ(hidden.Window(), found);
  // The caption hook reaches the main form's window.
  CallHook(App().callDMess.node, "Busy");
  EXPECT_EQ(hidden.Window(), FindWindowExA(HWND_MESSAGE, nullptr, nullptr, "Busy"));
  // The model still follows the rules.
  visible.Show();
  // Without a window the form's model still takes and reports the normal rectangle as set.
  visible.SetNormalRect(Rect(1, 2, 3, 4));
  EXPECT_EQ("1 2 3 4", RectText(visible.NormalRect()));
}

}  // namespace
