/*
 * Checks the process-wide application object returned by App(): how it splits the running
 * program's path, where its hooks and settings sit in the node tree under the Application entry,
 * and what those hooks do when called through CallHook. Tests that change shared state save it
 * first and put it back at the end, so later tests still see the start-up values; this covers the
 * program path, the help and quit functions of Application(), the terminate procedures and the
 * language. Where a test expects message boxes, it creates a ScriptedAnswerer and compares the
 * entries in its shown list. Pure helpers such as SplitFileVersion and InformationText are checked
 * against tables of cases.
 */
#include "shell/App.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/File.h"
#include "shell/Application.h"
#include "shell/Messages.h"
#include "shell/tests/SettingsTest.h"
#include "testing/ScriptedAnswerer.h"
#include "testing/TempDir.h"

namespace {

using mrvtest::ScriptedAnswerer;
using mrvtest::Shown;
using mrvtest::Str;

// The test binary itself is the program, so its base name is shell_tests. Folder() keeps its
// trailing separator, so Folder() plus FileName() rebuilds the whole executable path.
TEST(App, KnowsTheProgramAndNamesItsTitleAndHelpFile) {
  aClApp& app = App();
  std::string exe = Str(ExecutableName());
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe, Str(app.programPath));
  std::string folder = Str(app.Folder());
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.back() == '\\' || folder.back() == '/') << folder;
  EXPECT_EQ(folder + Str(app.FileName()), exe);
  EXPECT_EQ(0u, Str(app.FileName()).find(Str(app.BaseName())));
  EXPECT_EQ("shell_tests", Str(app.BaseName()));
  // Joining PathWithoutExtension and the stored extension gives the path back, so the extension
  // part keeps its dot.
  EXPECT_EQ(Str(app.PathWithoutExtension()) + Str(app.pathParts.extension), exe);
  // No version resource: the file name and one blank; the help file beside the program.
  EXPECT_TRUE(app.version.IsEmpty());
  EXPECT_EQ(Str(app.FileName()) + " ", Str(Application().title.View()));
  // The help file swaps the program's extension for .hlp. For example, C:\x\shell_tests.exe gives
  // C:\x\shell_tests.hlp.
  EXPECT_EQ(Str(app.PathWithoutExtension()) + ".hlp", Str(Application().helpFile.View()));
  EXPECT_NE(nullptr, AppImplement());
}

// All eight Call hooks are children of the Application entry. RootKey is a registry-key node with
// KeyLoad and KeySave under it. The app's entries point at these same nodes, so an equality of
// pointers is checked rather than of names.
TEST(App, HooksHangUnderTheApplicationEntry) {
  aClApp& app = App();
  aClNode* application = FindChild(RootNode(), "Application");
  ASSERT_NE(nullptr, application);
  for (const char* hook : {"CallHelp", "CallAbout", "CallExit", "CallMess", "CallMessWait",
                           "CallDMess", "CallDWait", "CallDlog"})
    EXPECT_NE(nullptr, FindChild(application, hook)) << hook;
  aClNode* rootKey = FindChild(application, "RootKey");
  ASSERT_NE(nullptr, rootKey);
  EXPECT_EQ(rootKey, app.rootKey.node);
  EXPECT_TRUE(rootKey->flags.Test(kNodeRegistryKey));
  EXPECT_EQ(app.keyLoad.node, FindChild(rootKey, "KeyLoad"));
  EXPECT_EQ(app.keySave.node, FindChild(rootKey, "KeySave"));
  EXPECT_EQ(app.callMessWait.node, FindChild(application, "CallMessWait"));
}

// The active flag must run unbroken down the chain from Application through RootKey and the
// program key to each setting. The program key is a registry key shared by all users, while the
// three settings below it are per-user values and not keys.
TEST(App, EveryNodeFromTheApplicationDownToTheSettingsIsActive) {
  aClApp& app = App();
  aClNode* application = FindChild(RootNode(), "Application");
  ASSERT_NE(nullptr, application);
  EXPECT_TRUE(application->flags.Test(kNodeActive));
  EXPECT_TRUE(app.rootKey.node->flags.Test(kNodeActive));
  ASSERT_NE(nullptr, app.programKey.node);
  EXPECT_EQ(app.rootKey.node, app.programKey.node->parent);
  EXPECT_TRUE(app.programKey.node->flags.Test(kNodeActive));
  EXPECT_TRUE(app.programKey.node->flags.Test(kNodeRegistryKey));
  EXPECT_FALSE(app.programKey.node->flags.Test(kNodePerUser));
  for (const aClEntry* e : {&app.language, &app.scale, &app.font}) {
    ASSERT_NE(nullptr, e->node);
    EXPECT_EQ(app.programKey.node, e->node->parent) << Str(e->node->key.text);
    EXPECT_TRUE(e->node->flags.Test(kNodeActive)) << Str(e->node->key.text);
    EXPECT_TRUE(e->node->flags.Test(kNodePerUser)) << Str(e->node->key.text);
    EXPECT_FALSE(e->node->flags.Test(kNodeRegistryKey)) << Str(e->node->key.text);
  }
  // Fresh settings read as their defaults: language and font hold the '-- Default --' text, and
  // scale holds 100, the percentage at which forms keep their design size.
  EXPECT_EQ("-- Default --", Str(app.language.Text()));
  EXPECT_EQ("100", Str(app.scale.Text()));
  EXPECT_EQ("-- Default --", Str(app.font.Text()));
  // A hook's call reaches its own listeners only, and no propagation.
  EXPECT_FALSE(app.callAbout.node->flags.Test(kNodeActive));
  EXPECT_FALSE(app.keyLoad.node->flags.Test(kNodeActive));
}

TEST(App, ProgramPathSplitsIntoItsParts) {
  aClApp& app = App();
  aStrd saved = app.programPath;
  std::string path = "C:\\Program Files\\Mirvane\\mrvairserver.exe";
  app.SetProgramPath(aStrd(path.c_str()));
  path.assign(path.size(), '?');  // a permanent copy, not a view of the caller's text
  // Folder keeps the trailing backslash, BaseName drops both the folder and the extension, and
  // FileName drops only the folder.
  EXPECT_EQ("C:\\Program Files\\Mirvane\\", Str(app.Folder()));
  EXPECT_EQ("C:\\Program Files\\Mirvane\\mrvairserver", Str(app.PathWithoutExtension()));
  EXPECT_EQ("mrvairserver", Str(app.BaseName()));
  EXPECT_EQ("mrvairserver.exe", Str(app.FileName()));
  // App() is shared by every test in the process, so the real path has to go back before other
  // tests read it.
  app.SetProgramPath(saved);
}

TEST(App, TheProgramsLanguageTranslatesWhatItsUnitsShow) {
  mrvtest::ProgramInFolder program;
  mrvtest::TempDir& dir = program.dir;
  // A language file holds pairs of lines: a key starting with '#', then its translation. The CRLF
  // line ends are part of what is written.
  dir.Write("progGerman.lng",
            "#File error\r\nDateifehler\r\n#ferrOpenread\r\n"
            "Datei kann nicht gelesen werden\r\n");
  ScriptedAnswerer answerer;
  // The same failed open is done once under each language. The first box must carry the German
  // title and text, and the second the built-in English ones, which proves that switching back to
  // the default takes effect.
  AppImplement()->SelectLanguage("German");
  std::string missing = dir.Path("missing.avi");
  {
    aWinFile f;
    EXPECT_FALSE(f.Open(aStrd(missing.c_str()), 0));
  }
  AppImplement()->SelectLanguage("-- Default --");
  {
    aWinFile f;
    EXPECT_FALSE(f.Open(aStrd(missing.c_str()), 0));
  }
  ASSERT_EQ(2u, answerer.shown.size());
  EXPECT_EQ("Dateifehler", answerer.shown[0].title);
  EXPECT_EQ(0u, answerer.shown[0].text.find("Datei kann nicht gelesen werden\n" + missing + "\n"));
  EXPECT_EQ("File error", answerer.shown[1].title);
  EXPECT_EQ(0u, answerer.shown[1].text.find("Cannot open file for read\n" + missing + "\n"));
}

// SplitFileVersion keeps up to three dot-separated parts as the version and puts whatever follows
// the third dot into the build. For example, 1.2.3.4.5 gives 1.2.3 and 4.5. For '...', the third
// dot itself is dropped, leaving '..' and an empty build.
TEST(App, FileVersionsSplitAtTheirThirdDot) {
  struct {
    const char *text, *version, *build;
  } cases[] = {
      {"2.1.0.17", "2.1.0", "17"},   {"7", "7", ""},    {"1.2.3", "1.2.3", ""},
      {"1.2.3.4.5", "1.2.3", "4.5"}, {"...", "..", ""}, {"", "", ""},
  };
  for (auto& c : cases) {
    aStrd version, build;
    SplitFileVersion(c.text, &version, &build);
    EXPECT_EQ(c.version, Str(version)) << c.text;
    EXPECT_EQ(c.build, Str(build)) << c.text;
  }
}

TEST(App, TheInformationTextJoinsOnlyWhatIsThere) {
  struct {
    const char *company, *copyright, *comments, *text;
  } cases[] = {
      {"Ostrel Media", "Copyright", "Notes", "Ostrel Media\nCopyright\nNotes"},
      {"", "Copyright", "", "\nCopyright"},
      {"Ostrel Media", "", "Notes", "Ostrel Media\nNotes"},
      {"", "", "Notes", "\nNotes"},
      {"", "", "", ""},
  };
  for (auto& c : cases) {
    aVersionInfo info;
    info.company = c.company;
    info.copyright = c.copyright;
    info.comments = c.comments;
    EXPECT_EQ(c.text, Str(InformationText(info)));
  }
}

// The help function is swapped for a capture-less lambda, which reaches the test's vector through
// a static pointer. A keyword is sent wrapped as AL("keyword",1) with one command number; an empty
// keyword sends a different command number and no data.
TEST(App, TheHelpHookAsksForAMacroWithAKeywordAndTheFinderWithout) {
  static std::vector<std::string>* calls;
  std::vector<std::string> seen;
  calls = &seen;
  aApplication& application = Application();
  auto saved = application.help;
  application.help = [](aStrd file, uint32_t command, aStrd data) {
    calls->push_back(Str(file) + "|" + std::to_string(command) + "|" + Str(data));
  };
  std::string file = Str(application.helpFile.View());
  CallHook(App().callHelp.node, "Playout");
  CallHook(App().callHelp.node, aStrd());
  application.help = saved;
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(file + "|258|AL(\"Playout\",1)", seen[0]);
  EXPECT_EQ(file + "|11|", seen[1]);
}

// The exit hook asks every terminate procedure first and calls quit only when all agree. The
// refusing procedure is asked on both calls, so asked ends at 2 while quits ends at 1.
TEST(App, TheExitHookTerminatesWhenEveryProcedureAgrees) {
  static int quits, asked;
  quits = asked = 0;
  static bool agree;
  aApplication& application = Application();
  auto savedQuit = application.quit;
  application.quit = [] { quits++; };
  auto refuse = [](void*) {
    asked++;
    return agree;
  };
  application.AddTerminateProc(refuse, nullptr);
  agree = false;
  CallHook(App().callExit.node, aStrd());
  EXPECT_EQ(0, quits);
  agree = true;
  CallHook(App().callExit.node, aStrd());
  EXPECT_EQ(1, quits);
  EXPECT_EQ(2, asked);
  // The procedure and quit belong to the shared Application(), so both are undone for later tests.
  application.RemoveTerminateProc(refuse, nullptr);
  application.quit = savedQuit;
}

TEST(App, AFinalTerminateProcedureRunsOnlyOnceEveryOtherAgreed) {
  static std::string calls;
  struct Proc {
    static bool Save(void*) {
      calls += "save ";
      return true;
    }
    static bool Refuse(void*) {
      calls += "refuse ";
      return false;
    }
    static bool Agree(void*) {
      calls += "agree ";
      return true;
    }
    static void Quit() { calls += "quit"; }
  };
  // Registered before and after the final one, as a program may do either.
  for (bool before : {true, false}) {
    // A fresh aApplication is made for each round, so procedures from the first round do not carry
    // over into the second.
    aApplication application;
    application.quit = Proc::Quit;
    if (before) application.AddTerminateProc(Proc::Refuse, nullptr);
    application.AddFinalTerminateProc(Proc::Save, nullptr);
    application.AddTerminateProc(Proc::Agree, nullptr);
    if (!before) application.AddTerminateProc(Proc::Refuse, nullptr);
    calls.clear();
    EXPECT_FALSE(application.Terminate());
    // Ordinary procedures are asked from the newest to the oldest, and asking stops at the first
    // refusal. With Refuse registered first, Agree is asked before it; with Refuse registered
    // last, Refuse is asked alone. The final Save runs in neither case.
    EXPECT_EQ(before ? "agree refuse " : "refuse ", calls);
    application.RemoveTerminateProc(Proc::Refuse, nullptr);
    calls.clear();
    EXPECT_TRUE(application.Terminate());
    // Once Refuse is removed, Agree is asked, then the final Save, then quit.
    EXPECT_EQ("agree save quit", calls);
  }
}

TEST(App, TheDebugAndAboutHooksShowTheirBoxes) {
  ScriptedAnswerer answerer;
  // CallDWait shows its text in a box titled Debug with no icon and no buttons, while CallAbout
  // shows an About box with the '@' icon.
  CallHook(App().callDWait.node, "state 3");
  CallHook(App().callAbout.node, aStrd());
  ASSERT_EQ(2u, answerer.shown.size());
  EXPECT_EQ((Shown{"state 3", "Debug", "", ""}), answerer.shown[0]);
  EXPECT_EQ("About", answerer.shown[1].title);
  EXPECT_EQ("@", answerer.shown[1].icon);
  // No version resource: no version, no build, and an information message without a text, which
  // shows its key like every other.
  EXPECT_EQ(Str(MessageText(App().descriptionId)) + "\n \nProgramInformation",
            answerer.shown[1].text);
}

}  // namespace
