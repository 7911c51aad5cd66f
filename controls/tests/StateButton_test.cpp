/*
 * Checks how TAStateButton turns its state into a look, how it reacts to a mouse routed through
 * its parent panel, when Enter and Escape click it, and how its hint names those keys. Each test
 * walks a table of cases and builds a fresh button or Fixture for every case, so no state carries
 * from one case to the next. The look test sets the state fields directly and calls UpdateLook;
 * the other tests go through the public setters and the panel's routing calls, and read the
 * results from the button's fields and the recorded event text.
 */
#include "controls/StateButton.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/Panel.h"
#include "testing/Text.h"

namespace {

using mrvtest::Str;

// Case order in each row: down, pressed, hot, flat, enabled, isDefault, then the expected shifted,
// grayed, border, bevel and highlight.
TEST(TAStateButton, LookFollowsTheState) {
  struct {
    const char* name;
    bool down, pressed, hot, flat, enabled, isDefault;
    bool shifted, grayed, border;
    TBevelCut bevel;
    TColor highlight;
  } cases[] = {
      {"at rest: raised", false, false, false, false, true, false, false, false, false, bvRaised,
       clNone},
      {"pressed with the mouse over it: lowered and shifted", false, true, true, false, true, false,
       true, false, false, bvLowered, clNone},
      {"pressed, mouse moved off: raised again", false, true, false, false, true, false, false,
       false, false, bvRaised, clNone},
      {"down and not hot: lowered with a white highlight", true, false, false, false, true, false,
       true, false, false, bvLowered, clWhite},
      {"down and hot: lowered, no highlight", true, false, true, false, true, false, true, false,
       false, bvLowered, clNone},
      {"flat at rest: no bevel", false, false, false, true, true, false, false, false, false,
       bvNone, clNone},
      {"flat and hot: raised", false, false, true, true, true, false, false, false, false, bvRaised,
       clNone},
      {"flat and pressed off the button: raised", false, true, false, true, true, false, false,
       false, false, bvRaised, clNone},
      {"default: a border", false, false, false, false, true, true, false, false, true, bvRaised,
       clNone},
      {"disabled: grayed and never pressed", false, true, true, false, false, false, false, true,
       false, bvRaised, clNone},
  };
  for (auto& c : cases) {
    TAStateButton b;
    b.Down = c.down;
    b.pressed = c.pressed;
    b.hot = c.hot;
    b.Flat = c.flat;
    b.enabled = c.enabled;
    b.Default = c.isDefault;
    // The look fields are only derived here, so every state field must be set before this call for
    // the expectations to hold.
    b.UpdateLook();
    EXPECT_EQ(c.shifted, b.Shifted) << c.name;
    EXPECT_EQ(c.grayed, b.Grayed) << c.name;
    EXPECT_EQ(c.border, b.Border) << c.name;
    EXPECT_EQ(c.bevel, b.Bevel) << c.name;
    EXPECT_EQ(c.highlight, b.HighlightColor) << c.name;
    // Only the disabled case checks that UpdateLook also clears a pressed flag that was set on
    // entry.
    if (!c.enabled) {
      EXPECT_FALSE(b.pressed) << c.name;
    }
  }
}

// A button of 84 x 23 on a panel, as the log window has it, driven through the panel's mouse.
struct Fixture {
  TAPanel panel;
  TAStateButton button;
  std::string events;

  // The numbers place the button: the panel is 267 wide with a border of 2, so its inside ends at
  // 265, and a right-aligned button of 84 starts at 265 - 84 = 181 and covers x 181..264; its
  // height of 23 from y 2 covers 2..24.
  Fixture() {
    panel.width = 267;
    panel.height = 27;
    panel.BevelInner = bvNone;
    panel.BorderWidth = 2;
    button.width = 84;
    button.height = 23;
    button.align = alRight;
    button.SetParent(&panel);
    // The callbacks are plain functions that get eventData back and cast it to Fixture, so a
    // Fixture must stay where it was built; the tests construct each one in place and never copy
    // it.
    button.eventData = this;
    button.OnClick = [](void* f) { static_cast<Fixture*>(f)->events += "click "; };
    button.OnMouseEnter = [](void* f) { static_cast<Fixture*>(f)->events += "enter "; };
    button.OnMouseLeave = [](void* f) { static_cast<Fixture*>(f)->events += "leave "; };
  }
};

// Each row gives the enabled flag, a script of mouse steps, the expected event text, and the
// bevel, pressed and hot values left after the last step.
TEST(TAStateButton, MouseRules) {
  // Panel coordinates: the button covers x 181..264, y 2..24.
  struct {
    const char* name;
    bool enabled;
    const char* script;  // m x y: move, d x y: left button down, u x y: up
    const char* events;
    TBevelCut bevel;
    bool pressed, hot;
  } cases[] = {
      {"press and release on the button: one click, raised and hot again", true,
       "m 200 10 d 200 10 u 201 11", "enter click enter ", bvRaised, false, true},
      {"press, move out, release outside: no click, the raised look back", true,
       "m 200 10 d 200 10 m 100 10 u 100 10", "enter leave ", bvRaised, false, false},
      {"press, move out and back, release: a click", true,
       "m 200 10 d 200 10 m 100 10 m 200 12 u 200 12", "enter click enter ", bvRaised, false, true},
      {"held and moved off: raised while the button is still held", true,
       "m 200 10 d 200 10 m 150 10", "enter ", bvRaised, true, false},
      {"held on the button: lowered", true, "m 200 10 d 200 10", "enter ", bvLowered, true, true},
      {"a disabled button is not pressed and clicks nothing", false, "m 200 10 d 200 10 u 200 10",
       "", bvRaised, false, false},
      {"entering and leaving without a press", true, "m 200 10 m 10 10", "enter leave ", bvRaised,
       false, false},
  };
  for (auto& c : cases) {
    Fixture f;
    f.button.SetEnabled(c.enabled);
    const char* p = c.script;
    char op;
    int x, y, n;
    // %n stores how many characters the step used without counting as a field, so the pointer
    // moves past it; the loop ends when fewer than three fields parse, as at the end of the
    // script.
    while (sscanf(p, " %c %d %d%n", &op, &x, &y, &n) == 3) {
      p += n;
      // Coordinates are the panel's; the panel decides which child gets the event, so enter and
      // leave come from its hit test, not from calls on the button.
      if (op == 'm') f.panel.RouteMouseMove(x, y, 0);
      if (op == 'd') f.panel.RouteMouseDown(x, y, 0);
      if (op == 'u') f.panel.RouteMouseUp(x, y, 0);
    }
    EXPECT_EQ(c.events, f.events) << c.name;
    EXPECT_EQ(c.bevel, f.button.Bevel) << c.name;
    EXPECT_EQ(c.pressed, f.button.pressed) << c.name;
    EXPECT_EQ(c.hot, f.button.hot) << c.name;
  }
}

// Each row gives the key, the modifier bits, isDefault, cancel, enabled and whether the panel
// reports the key as taken; 13 is Enter and 27 is Escape, as the case names say.
TEST(TAStateButton, EnterAndEscapePressItWithoutShiftCtrlOrAlt) {
  struct {
    const char* name;
    int32_t key, shift;
    bool isDefault, cancel, enabled;
    bool taken;
  } cases[] = {
      {"Enter on a default button", 13, 0, true, false, true, true},
      {"Escape on a cancel button", 27, 0, false, true, true, true},
      {"Enter on a button that is only cancel", 13, 0, false, true, true, false},
      {"Escape on a button that is only default", 27, 0, true, false, true, false},
      {"Enter with Shift held", 13, kShift, true, true, true, false},
      {"Enter with Ctrl held", 13, kCtrl, true, true, true, false},
      {"Escape with Alt held", 27, kAlt, true, true, true, false},
      {"another key", 32, 0, true, true, true, false},
      {"Enter on a disabled button", 13, 0, true, true, false, false},
  };
  for (auto& c : cases) {
    Fixture f;
    f.button.SetDefault(c.isDefault);
    f.button.SetCancel(c.cancel);
    f.button.SetEnabled(c.enabled);
    EXPECT_EQ(c.taken, f.panel.OfferDialogKey(c.key, c.shift)) << c.name;
    // A taken key must give exactly one click and a refused one none at all.
    EXPECT_EQ(c.taken ? "click " : "", f.events) << c.name;
  }
}

// A bracketed suffix at the end of the hint is replaced by the keys the button answers to, or
// removed when it answers to none; runs of spaces before it shrink to one, and a bracket left open
// or a closing bracket alone counts as ordinary text.
TEST(TAStateButton, HintNamesTheKeysThatPressIt) {
  struct {
    const char* hint;
    bool isDefault, cancel;
    const char* expected;
  } cases[] = {
      {" (Enter,Escape)", true, true, " (Enter,Escape)"},
      {"Close the log (Escape)", true, true, "Close the log (Enter,Escape)"},
      {"Close the log (Escape)", false, false, "Close the log"},
      {"Close", true, false, "Close (Enter)"},
      {"Close", false, true, "Close (Escape)"},
      {"f(x) and y  (old)", false, true, "f(x) and y (Escape)"},
      {"no opening bracket)", true, false, "no opening bracket) (Enter)"},
      {"(open only", false, false, "(open only"},
      {"", false, false, ""},
  };
  for (auto& c : cases) {
    TAStateButton b;
    b.SetHint(c.hint);
    b.SetDefault(c.isDefault);
    b.SetCancel(c.cancel);
    EXPECT_EQ(c.expected, Str(b.Hint.View())) << c.hint;
  }
  // Set in the other order, the text before the suffix still stays as it was.
  TAStateButton b;
  // Cancel is set before the hint, so the hint's own suffix already matches and stays; setting
  // default afterwards rewrites only the suffix.
  b.SetCancel(true);
  b.SetHint("Close the log (Escape)");
  EXPECT_EQ("Close the log (Escape)", Str(b.Hint.View()));
  b.SetDefault(true);
  EXPECT_EQ("Close the log (Enter,Escape)", Str(b.Hint.View()));
}

}  // namespace
