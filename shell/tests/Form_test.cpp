/*
 * Exercises the form layer in two parts. First come the pure helpers for placement, docking order,
 * splitter shares and font text. Then come tests of aForm, which ties a window form to the
 * settings tree. An aForm gives its form a key under the program key and binds it to the language,
 * scale and font settings, so changing one of those entries through CallHook updates every live
 * form. It also counts live forms, so the last one to go saves the settings and stops the tree.
 * Test controls record what the form sets on them, and Bindings snapshots listener counts to show
 * that a form which is gone leaves none behind.
 */
#include "shell/Form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/App.h"
#include "shell/Application.h"
#include "shell/Messages.h"
#include "shell/tests/SettingsTest.h"
#include "testing/ScriptedAnswerer.h"
#include "testing/TempDir.h"

namespace {

using mrvtest::Rect;
using mrvtest::RectText;
using mrvtest::SettingsTest;
using mrvtest::Str;

// A control of a test form: what the form put on it.
struct Control {
  // text and hint receive whatever the form sets through the setters. keys collects every key
  // offered. takesKeys is the answer OnKey gives back.
  std::string text, hint;
  int keys = 0;
  bool takesKeys = false;
  static void SetText(void* self, aStrd t) { static_cast<Control*>(self)->text = Str(t); }
  static void SetHint(void* self, aStrd t) { static_cast<Control*>(self)->hint = Str(t); }
  static bool OnKey(void* self, int32_t key, int32_t) {
    Control* c = static_cast<Control*>(self);
    // Each key is appended as three more decimal digits, so 13 then 27 gives 13 * 1000 + 27 =
    // 13027.
    c->keys = c->keys * 1000 + key;
    return c->takesKeys;
  }
};

int32_t AddControl(aWinForm& form, Control* c, const char* name, const char* text,
                   const char* hint) {
  aFormComponent component;
  component.name = name;
  component.object = c;
  component.text = text;
  component.hint = hint;
  component.setText = Control::SetText;
  component.setHint = Control::SetHint;
  return form.AddComponent(component);
}

// The closures that forms put on the settings and on the tree's finish list.
struct Bindings {
  // These are counts of deferred listeners on each of the three settings and of entries on the
  // tree's finish list; comparing two snapshots shows whether a form added or left any.
  int32_t language, scale, font, finish;
  static Bindings Now() {
    aClApp& app = App();
    return {app.language.node->deferredListeners.Count(), app.scale.node->deferredListeners.Count(),
            app.font.node->deferredListeners.Count(), aClRoot::Get().finishList.Count()};
  }
  bool operator==(const Bindings& o) const {
    return language == o.language && scale == o.scale && font == o.font && finish == o.finish;
  }
};

// A setting is changed by calling its node as a hook with the new text.
void Change(const aClEntry& entry, const char* text) { CallHook(entry.node, text); }

TEST(FormPlacement, SavedPositionsAreCorrectedByTheRules) {
  struct {
    // Each p holds six numbers: the four edges, a window state and the saved visibility. They are
    // restored for a 300 by 200 design form on a 1024 by 768 screen.
    const char* name;
    int32_t p[6];
    int32_t border;
    bool minimize, maximize;
    aFormRect expected;
    int32_t state;
  } cases[] = {
      {"a left of 5000 on a 1024-pixel screen moves to 1004 and keeps the width",
       {5000, 100, 5300, 300, 0, 1},
       kBorderSizeable,
       true,
       true,
       Rect(1004, 100, 1304, 300),
       0},
      {"a top below the screen moves up to the height less 20",
       {10, 900, 310, 1100, 0, 1},
       kBorderSizeable,
       true,
       true,
       Rect(10, 748, 310, 948),
       0},
      {"a rectangle 10 pixels wide becomes 20 wide",
       {100, 100, 110, 300, 0, 1},
       kBorderSizeable,
       true,
       true,
       Rect(100, 100, 120, 300),
       0},
      {"a rectangle upside down becomes 20 high",
       {100, 300, 400, 100, 0, 1},
       kBorderSizeable,
       true,
       true,
       Rect(100, 300, 400, 320),
       0},
      {"a rectangle left of the screen moves right until its right is 20",
       {-900, 50, -700, 250, 0, 1},
       kBorderSizeable,
       true,
       true,
       Rect(-180, 50, 20, 250),
       0},
      {"a rectangle above the screen moves down until its bottom is 20",
       {50, -400, 350, -300, 0, 1},
       kBorderSizeable,
       true,
       true,
       Rect(50, -80, 350, 20),
       0},
      {"a fixed-size form keeps its design size",
       {40, 60, 900, 700, 0, 1},
       kBorderSingle,
       true,
       true,
       Rect(40, 60, 340, 260),
       0},
      {"a dialog form keeps its design size and still moves onto the screen",
       {3000, 60, 3010, 70, 0, 1},
       kBorderDialog,
       true,
       true,
       Rect(1004, 60, 1304, 260),
       0},
      {"maximised on a form without a maximise button is normal",
       {10, 10, 310, 210, 2, 1},
       kBorderSizeable,
       true,
       false,
       Rect(10, 10, 310, 210),
       0},
      {"minimised on a form without a minimise button is normal",
       {10, 10, 310, 210, 1, 1},
       kBorderSizeable,
       false,
       true,
       Rect(10, 10, 310, 210),
       0},
      {"maximised on a form with the button stays maximised",
       {10, 10, 310, 210, 2, 0},
       kBorderSizeable,
       true,
       true,
       Rect(10, 10, 310, 210),
       2},
      {"a state that is none of the three is normal",
       {10, 10, 310, 210, 7, 1},
       kBorderSizeable,
       true,
       true,
       Rect(10, 10, 310, 210),
       0},
      {"extreme numbers do not wrap round",
       {INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, 0, 1},
       kBorderSizeable,
       true,
       true,
       Rect(1004, INT32_MIN, 1024, INT32_MAX),
       0},
  };
  // Taking the first case: a left of 5000 lies past 1024 less 20, so it becomes 1004, and the
  // right follows by the same width of 300 to 1304.
  for (auto& c : cases) {
    aWinForm form("PlacementForm", "", Rect(0, 0, 300, 200), c.border);
    form.minimizeButton = c.minimize;
    form.maximizeButton = c.maximize;
    aPlacement placement = RestorePlacement(c.p, form, 1024, 768);
    EXPECT_EQ(RectText(c.expected), RectText(placement.rect)) << c.name;
    EXPECT_EQ(c.state, placement.windowState) << c.name;
  }
}

TEST(FormPlacement, WithNoKnownScreenNothingIsMovedOntoIt) {
  aWinForm form("PlacementForm", "", Rect(0, 0, 300, 200));
  int32_t p[6] = {5000, 4000, 5300, 4200, 0, 1};
  // A screen of 0 by 0 counts as unknown, and the saved rectangle comes back unchanged.
  EXPECT_EQ("5000 4000 5300 4200", RectText(RestorePlacement(p, form, 0, 0).rect));
}

// Controls at one distance from their side: a layout keeps them in the order they were added; a
// move to a stored side takes each one before those already collected.
TEST(FormDocking, TiesKeepTheirOrderInALayoutAndGoFirstInAMoveToAStoredSide) {
  aWinForm form("TieForm", "", Rect(0, 0, 400, 300));
  for (int32_t top : {50, 0, 0, 20}) {
    aDockControl d;
    d.align = kAlignTop;
    d.top = top;
    d.height = 10;
    form.AddDock(d);
  }
  struct {
    const char* name;
    bool newFirst;
    std::vector<int32_t> order;
  } cases[] = {{"a layout", false, {1, 2, 3, 0}}, {"a move to a stored side", true, {2, 1, 3, 0}}};
  for (auto& c : cases) {
    tArray<int32_t> out;
    // Sorted by distance from the top, the tops 0, 0, 20 and 50 belong to docks 1, 2, 3 and 0. The
    // last argument decides only how docks 1 and 2, which are both at 0, are ordered.
    form.DockedTo(-1, kAlignTop, &out, c.newFirst);
    EXPECT_EQ(c.order, std::vector<int32_t>(out.data, out.data + out.Count())) << c.name;
  }
}

// SplitterPercent gives size * 100 / client rounded to the nearest whole number and capped at 100,
// with a client below 1 taken as 1. So 100 of 300 is 33.3, giving 33; 200 of 300 is 66.7, giving
// 67; 50 of 101 is 49.5, which rounds up to 50; and 7 on no client is 700, capped at 100.
TEST(FormPlacement, SplitterPercentIsRoundedAndBounded) {
  struct {
    const char* name;
    int32_t size, client, percent;
  } cases[] = {
      {"a third rounds down", 100, 300, 33},
      {"two thirds round up", 200, 300, 67},
      {"half of an odd client", 50, 101, 50},
      {"larger than the client is all of it", 500, 300, 100},
      {"no client counts as 1", 0, 0, 0},
      {"a size on no client is all of it", 7, 0, 100},
      {"a negative client counts as 1", 1, -5, 100},
  };
  for (auto& c : cases) EXPECT_EQ(c.percent, SplitterPercent(c.size, c.client)) << c.name;
}

TEST(FormFont, TheFontTextIsReadByItsGrammar) {
  // The base gives only the face when none is read. The size default 8 and character set default 1
  // are fixed, not the base's 11 and 0, and the base's bold is not taken either.
  aFormFont base;
  base.face.Assign("Form Face");
  base.size = 11;
  base.charset = 0;
  base.bold = true;
  struct {
    const char* name;
    const char* text;
    bool ok;
    const char* face;
    int32_t size, charset;
    bool bold, italic;
  } cases[] = {
      {"face, size, character set and style", "\"Arial Narrow\",10,ch204,Bold Italic", true,
       "Arial Narrow", 10, 204, true, true},
      {"style words in any case with blanks", "\"Tahoma\", 9 ,CH0, italic   BOLD", true, "Tahoma",
       9, 0, true, true},
      {"style straight after the size", "\"Tahoma\",12,Italic", true, "Tahoma", 12, 1, false, true},
      {"a face without quotes gives the defaults", "Arial,10,ch204,Bold", true, "Form Face", 8, 1,
       false, false},
      {"a size of 200 is 100", "\"Arial\",200", true, "Arial", 100, 1, false, false},
      {"a size of 1 is 4", "\"Arial\",1", true, "Arial", 4, 1, false, false},
      {"a missing size is 8", "\"Arial\"", true, "Arial", 8, 1, false, false},
      {"a size that is no number is 8", "\"Arial\",big,ch2", true, "Arial", 8, 1, false, false},
      {"a character set of 999 is 255", "\"Arial\",10,ch999", true, "Arial", 10, 255, false, false},
      {"a doubled quote is one quote", "\"My \"\"Quoted\"\" Face\",10", true, "My \"Quoted\" Face",
       10, 1, false, false},
      {"an empty face keeps the form's", "\"\",14", true, "Form Face", 14, 1, false, false},
      {"no face at all keeps the form's", ",14", true, "Form Face", 14, 1, false, false},
      {"an unknown part ends the reading", "\"Arial\",10,Heavy Bold", true, "Arial", 10, 1, false,
       false},
      {"an unterminated quote is refused", "\"Arial,10,ch204,Bold", false, "Form Face", 8, 1, false,
       false},
      {"a quote that is doubled at the end is unterminated", "\"Arial\"\"", false, "Form Face", 8,
       1, false, false},
      {"a lone quote is refused", "\"", false, "Form Face", 8, 1, false, false},
  };
  // Each case starts from a fresh aFormFont. A refused text, or a face without quotes, still
  // yields the base face with sizes 8 and 1. A size is kept between 4 and 100 and a character set
  // at most 255. The first unknown word stops the reading, so 'Heavy Bold' sets no style.
  for (auto& c : cases) {
    aFormFont f;
    EXPECT_EQ(c.ok, ParseFontText(c.text, base, &f)) << c.name;
    EXPECT_EQ(c.face, Str(f.face.View())) << c.name;
    EXPECT_EQ(c.size, f.size) << c.name;
    EXPECT_EQ(c.charset, f.charset) << c.name;
    EXPECT_EQ(c.bold, f.bold) << c.name;
    EXPECT_EQ(c.italic, f.italic) << c.name;
  }
}

class FormState : public SettingsTest {};

TEST_F(FormState, AFormsKeyLandsUnderTheProgramKeyWithItsDesignPlacement) {
  aFormDesign design(Rect(11, 12, 311, 212));
  design.font.face.Assign("Design Face");
  design.font.size = 10;
  aWinForm form("KeyedForm", "", design);
  aForm state(form);
  // The form's key is named after the form, and its position entry starts as the design rectangle
  // followed by state 0 and visibility 0.
  aClNode* key = state.Key().node;
  ASSERT_NE(nullptr, key);
  EXPECT_EQ(App().programKey.node, key->parent);
  EXPECT_EQ("KeyedForm", Str(key->key.text));
  EXPECT_TRUE(key->flags.Test(kNodeActive) && key->flags.Test(kNodeRegistryKey));
  ASSERT_EQ(key, state.position.node->parent);
  EXPECT_TRUE(state.position.node->flags.Test(kNodePerUser));
  EXPECT_EQ("11 12 311 212 0 0", Str(state.position.Text()));
  EXPECT_TRUE(form.font.Equals(aForm::FontTemplate()));
  // A setting of the form's own hangs under its key and is stored per user.
  aClEntry folder = state.AddSetting("Folder", "C:\\logs\\");
  EXPECT_EQ(key, folder.node->parent);
  EXPECT_TRUE(folder.node->flags.Test(kNodePerUser));
}

// The template is the font of the process's first form: a process of its own shows it, whatever
// forms ran before in this one.
TEST_F(FormState, TheFirstFormsDesignFontIsTheTemplate) {
  // The threadsafe style runs the child as a fresh run of the test binary. There no form has
  // existed yet, so this aForm is the first and sets the template, and the exit code is 0 only if
  // template, design and form font all agree.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        aFormDesign design(Rect(11, 12, 311, 212));
        design.font.face.Assign("Design Face");
        design.font.size = 10;
        aWinForm form("TemplateForm", "", design);
        aForm state(form);
        const aFormFont& font = aForm::FontTemplate();
        bool designed = font.face.View().Equals("Design Face") && font.size == 10;
        std::exit(designed && form.font.Equals(font) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FormState, TheCaptionHookSetsTheMainFormsCaption) {
  aWinForm main("CaptionMainForm", "Main", Rect(0, 0, 300, 200));
  aForm mainState(main);
  aWinForm other("CaptionOtherForm", "Other", Rect(0, 0, 300, 200));
  aForm otherState(other);
  // CallDMess sets the caption of the main form only. The main form is the first aForm created
  // here; the other form keeps its own caption.
  CallHook(App().callDMess.node, "Preparing clip 3");
  EXPECT_EQ("Preparing clip 3", Str(main.Caption()));
  EXPECT_EQ("Other", Str(other.Caption()));
}

TEST_F(FormState, TheMainFormTakesTheFontSettingAndOtherFormsCopyIt) {
  aWinForm main("FontMainForm", "", Rect(0, 0, 300, 200));
  main.font.face.Assign("Template Face");
  aForm mainState(main);
  aWinForm other("FontOtherForm", "", Rect(0, 0, 300, 200));
  other.font.face.Assign("Own Face");
  aForm otherState(other);
  // Both forms take the template font on creation, even the one given a face of its own.
  ASSERT_EQ(&main, Application().mainForm);
  const aFormFont& templ = aForm::FontTemplate();
  EXPECT_TRUE(main.font.Equals(templ));
  EXPECT_TRUE(other.font.Equals(templ)) << Str(other.font.face.View());

  int fontCalls = 0;
  static int* calls;
  calls = &fontCalls;
  // A capture-less lambda is needed, so the counter is reached through a static pointer. A font
  // change applies the parsed font to the main form, copies it to the other form and calls that
  // form's onFont once.
  otherState.onFont = [](aWinForm*) { (*calls)++; };
  Change(App().font, "\"Courier New\",10,ch204,Bold Italic");
  EXPECT_EQ("Courier New", Str(main.font.face.View()));
  EXPECT_EQ(10, main.font.size);
  EXPECT_EQ(204, main.font.charset);
  EXPECT_TRUE(main.font.bold && main.font.italic);
  EXPECT_TRUE(other.font.Equals(main.font));
  EXPECT_EQ(1, fontCalls);

  // A face cut short, and the default, both give the template back.
  for (const char* text : {"\"Courier New,10", "-- Default --", ""}) {
    // Arial is set first each round, so every return to the template can be seen; an empty text
    // restores the template as well.
    Change(App().font, "\"Arial\",12");
    ASSERT_EQ("Arial", Str(main.font.face.View()));
    Change(App().font, text);
    EXPECT_TRUE(main.font.Equals(templ)) << text;
    EXPECT_TRUE(other.font.Equals(templ)) << text;
  }
}

TEST_F(FormState, AChangeOfLanguageReachesTheFormsTextsThroughTheTree) {
  aClApp& app = App();
  mrvtest::ProgramInFolder program;
  program.dir.Write("progGerman.lng",
                    "#FormTest caption\r\nFormular\r\n#FormTest close\r\nSchliessen\r\n"
                    "#FormTest close hint\r\nSchliesst das Formular\r\n");

  // Texts of the form '#key;default' are translated; under the default language the part after ';'
  // is shown.
  aWinForm form("LanguageForm", "#FormTest caption;A form", Rect(0, 0, 300, 200));
  Control close, plain;
  AddControl(form, &close, "CloseButton", "#FormTest close;Close", "#FormTest close hint;");
  AddControl(form, &plain, "Plain", "Plain text", "");
  aForm state(form);
  static int languageCalls;
  languageCalls = 0;
  state.onLanguage = [](aWinForm*) { languageCalls++; };
  EXPECT_EQ("A form", Str(form.Caption()));
  EXPECT_EQ("Close", close.text);
  EXPECT_EQ("FormTest close hint", close.hint);  // a key with no default shows the key
  EXPECT_EQ("", plain.text);                     // untranslatable texts are left alone

  // A control added after the form's aForm is translated as it comes.
  Control late;
  AddControl(form, &late, "Late", "#FormTest close;Close", "");
  EXPECT_EQ("Close", late.text);

  // One language change translates the caption and the texts and hints of all three controls, the
  // late one included, and calls onLanguage once.
  Change(app.language, "German");
  EXPECT_EQ("Formular", Str(form.Caption()));
  EXPECT_EQ("Schliessen", close.text);
  EXPECT_EQ("Schliesst das Formular", close.hint);
  EXPECT_EQ("Schliessen", late.text);
  EXPECT_EQ(1, languageCalls);

  // Returning to the default brings back the defaults after ';' and counts a second call.
  Change(app.language, "-- Default --");
  EXPECT_EQ("A form", Str(form.Caption()));
  EXPECT_EQ("Close", close.text);
  EXPECT_EQ(2, languageCalls);
}

TEST_F(FormState, AChangeOfScaleScalesEachFormAndKeepsItsFont) {
  aWinForm a("ScaleFormA", "", Rect(10, 10, 410, 310));
  a.font.size = 9;
  aForm aState(a);
  aWinForm b("ScaleFormB", "", Rect(0, 0, 200, 100));
  aForm bState(b);
  int32_t fontSize = a.font.size;
  // Scale 125 multiplies each design width and height by 1.25 while keeping left and top. So 400
  // by 300 at 10,10 becomes 500 by 375, ending at 510 and 385, and 200 by 100 becomes 250 by 125.
  // The font size is left as it was.
  Change(App().scale, "125");
  EXPECT_EQ("10 10 510 385", RectText(a.rect));
  EXPECT_EQ("0 0 250 125", RectText(b.rect));
  EXPECT_EQ(125, aState.scale);
  EXPECT_EQ(fontSize, a.font.size);
  // Back to 100 from 125: the design size again.
  Change(App().scale, "100");
  EXPECT_EQ("10 10 410 310", RectText(a.rect));
  EXPECT_EQ(100, bState.scale);
}

TEST_F(FormState, AFormThatIsGoneLeavesNothingBoundBehind) {
  // Kept for the whole test, so that the forms below are not the last and the tree stays started.
  aWinForm keeper("KeeperForm", "", Rect(0, 0, 300, 200));
  aForm keeperState(keeper);
  Bindings before = Bindings::Now();
  {
    aWinForm quiet("QuietForm", "", Rect(0, 0, 300, 200));
    aForm state(quiet);
    Bindings during = Bindings::Now();
    // A live aForm adds one listener to the language setting and one entry to the finish list.
    EXPECT_EQ(before.language + 1, during.language);
    EXPECT_EQ(before.finish + 1, during.finish);
  }
  // Both are removed when the aForm goes, whether or not the form was ever shown.
  EXPECT_TRUE(before == Bindings::Now());
  {
    aWinForm shown("ShownForm", "", Rect(0, 0, 300, 200));
    aForm state(shown);
    shown.Show();
    EXPECT_TRUE(state.shown);
  }
  EXPECT_TRUE(before == Bindings::Now());
  EXPECT_EQ(&keeper, Application().mainForm);
  // The forms are gone: a change and the final save reach nothing of theirs (the sanitizer would
  // see it), only the keeper.
  ASSERT_TRUE(aClRoot::Get().started);
  // Scale 150 now reaches only the keeper, and SaveSettings stops the tree just as the last form
  // going would.
  Change(App().scale, "150");
  EXPECT_EQ(150, keeperState.scale);
  SaveSettings();
  EXPECT_FALSE(aClRoot::Get().started);
}

TEST_F(FormState, TheLastFormToGoSavesTheSettings) {
  ASSERT_TRUE(aClRoot::Get().started);
  // A heap form lets the test choose when the last one goes. The stack form leaving while this one
  // lives keeps the tree started.
  aWinForm* first = new aWinForm("FirstForm", "", Rect(0, 0, 300, 200));
  aForm* firstState = new aForm(*first);
  {
    aWinForm second("SecondForm", "", Rect(0, 0, 300, 200));
    aForm state(second);
    EXPECT_EQ(2, aForm::LiveCount());
  }
  EXPECT_TRUE(aClRoot::Get().started);
  // The aForm is deleted before its form, the same order that stack objects get in the other
  // tests. The live count then drops to 0 and the tree stops.
  delete firstState;
  delete first;
  EXPECT_EQ(0, aForm::LiveCount());
  EXPECT_FALSE(aClRoot::Get().started);
}

TEST_F(FormState, OnlyAShownFormStoresItsPlacement) {
  aWinForm quiet("QuietPlacementForm", "", Rect(5, 6, 305, 206));
  aForm quietState(quiet);
  aWinForm shown("ShownPlacementForm", "", Rect(5, 6, 305, 206));
  aForm shownState(shown);
  shown.Show();
  quiet.SetNormalRect(Rect(50, 60, 350, 260));
  shown.SetNormalRect(Rect(50, 60, 350, 260));
  // SaveFormState stores the rectangle and the visibility only for a form that was shown. The
  // quiet form keeps its design values with visibility 0, while the shown one stores 50 60 350 260
  // with visibility 1.
  quietState.SaveFormState();
  shownState.SaveFormState();
  EXPECT_EQ("5 6 305 206 0 0", Str(quietState.position.Text()));
  EXPECT_EQ("50 60 350 260 0 1", Str(shownState.position.Text()));
}

TEST_F(FormState, RestoringIgnoresTheSavedVisibilityAndDemotesAMissingButtonsState) {
  aWinForm form("RestoreForm", "", Rect(0, 0, 300, 200));
  form.maximizeButton = false;
  aForm state(form);
  // The saved state 2 and visibility 1 are both ignored here. There is no maximise button, so the
  // state becomes normal, and the form stays hidden.
  SetEntryText(state.position.node, "30 40 230 140 2 1");
  state.RestorePosition();
  EXPECT_EQ("30 40 230 140", RectText(form.rect));
  EXPECT_EQ(kWindowStateNormal, form.windowState);
  EXPECT_FALSE(form.Visible());
}

TEST_F(FormState, KeysGoToTheActiveFormsGraphicControlsInTurn) {
  aWinForm form("KeyForm", "", Rect(0, 0, 300, 200));
  Control refuses, takes, never;
  takes.takesKeys = true;
  never.takesKeys = true;
  for (Control* c : {&refuses, &takes, &never}) {
    aFormComponent component;
    component.object = c;
    component.onKey = Control::OnKey;
    form.AddComponent(component);
  }
  aForm state(form);
  form.Show();  // installs the key hook
  Application().activeForm = &form;
  const uint32_t kKeyDown = 0x0100, kKeyUp = 0x0101, kSysKeyDown = 0x0104;
  // Only key-down and system-key-down messages are offered, each to the components in order until
  // one takes it. So 'refuses' sees both keys, 'takes' accepts both, and 'never' behind it sees
  // none. Key-up is not handled, and without an active form nothing is handled.
  EXPECT_TRUE(Application().HandleMessage(kKeyDown, 13, 0));
  EXPECT_TRUE(Application().HandleMessage(kSysKeyDown, 27, 0));
  EXPECT_FALSE(Application().HandleMessage(kKeyUp, 13, 0));
  EXPECT_EQ(13027, refuses.keys);
  EXPECT_EQ(13027, takes.keys);
  EXPECT_EQ(0, never.keys);
  Application().activeForm = nullptr;
  EXPECT_FALSE(Application().HandleMessage(kKeyDown, 13, 0));
}

// A test form with a splitter (no form of the program has one): a top panel of 100 in a client
// of 400 by 300, the splitter of 4 below it, and a client control over the rest.
class SplitterForm : public SettingsTest {
 protected:
  void Build(aWinForm& form) {
    aDockControl panel;
    panel.align = kAlignTop;
    panel.height = 100;
    panel.name = "Panel";
    aDockControl splitter;
    splitter.align = kAlignTop;
    splitter.top = 100;
    splitter.height = 4;
    splitter.splitter = true;
    splitter.name = "Splitter1";
    aDockControl rest;
    rest.align = kAlignClient;
    rest.name = "Rest";
    int32_t p = form.AddDock(panel);
    int32_t s = form.AddDock(splitter);
    form.AddDock(rest);
    // The panel has to be dock 0, because the splitter's stored control index names it.
    ASSERT_EQ(0, p);
    aFormComponent component;
    component.name = "Splitter1";
    component.layout = s;
    // The splitter is made known as a component named like its dock, with layout set to that
    // dock's index, so the aForm finds exactly one splitter.
    form.AddComponent(component);
  }
};

TEST_F(SplitterForm, TheSplitterKeepsItsControlsShareOfTheParent) {
  aWinForm form("SplitForm", "", Rect(0, 0, 400, 300));
  Build(form);
  aForm state(form);
  ASSERT_EQ(1, state.splitters.Count());
  // The stored value is a side and a percent. The design gives side 2, which keeps the docks on
  // top, and 100 of 300, which is 33 percent.
  EXPECT_EQ("2 33", Str(state.splitters[0].value.Text()));
  EXPECT_EQ(0, state.splitters[0].control);

  SetEntryText(state.splitters[0].value.node, "2 50");
  form.Show();
  // '2 50' applied on Show gives the panel 150 of 300, puts the splitter at 150 to 154, and leaves
  // the rest 146.
  EXPECT_EQ(150, form.docks[0].height);
  EXPECT_EQ(150, form.docks[1].top);
  EXPECT_EQ(154, form.docks[2].top);
  EXPECT_EQ(146, form.docks[2].height);

  // Resizing the form keeps the share.
  form.rect = Rect(0, 0, 400, 500);
  form.WindowChanged();
  // At a height of 500 the 50 percent share gives a panel of 250, and storing reads back the same
  // share.
  EXPECT_EQ(250, form.docks[0].height);
  state.StoreSplitters();
  EXPECT_EQ("2 50", Str(state.splitters[0].value.Text()));
}

TEST_F(SplitterForm, AStoredSideMovesTheDockedControlsThere) {
  aWinForm form("SplitSideForm", "", Rect(0, 0, 400, 300));
  Build(form);
  aForm state(form);
  // Side 1 moves panel and splitter to the left. The panel takes the whole height of 300, and the
  // rest fills from 104 to 400.
  SetEntryText(state.splitters[0].value.node, "1 25");
  form.Show();
  const aDockControl &panel = form.docks[0], &splitter = form.docks[1], &rest = form.docks[2];
  EXPECT_EQ(kAlignLeft, panel.align);
  EXPECT_EQ(kAlignLeft, splitter.align);
  EXPECT_EQ(100, panel.width);  // 25 % of 400
  EXPECT_EQ(300, panel.height);
  EXPECT_EQ(100, splitter.left);
  EXPECT_EQ(4, splitter.width);  // a splitter keeps its thickness
  EXPECT_EQ(104, rest.left);
  EXPECT_EQ(296, rest.width);
  state.StoreSplitters();
  EXPECT_EQ("1 25", Str(state.splitters[0].value.Text()));

  // A stored value that is no side or no share is left alone.
  SetEntryText(state.splitters[0].value.node, "9 50");
  // Side 9 is not a known side, so the left layout stays as it was.
  state.ApplySplitters();
  EXPECT_EQ(100, panel.width);
  EXPECT_EQ(kAlignLeft, panel.align);
}

}  // namespace
