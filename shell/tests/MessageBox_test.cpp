/*
 * Tests for the message box layer: icon and button codes become system style flags, system answers
 * become shell answers, the unattended delay is read from text and clamped, the default answer is
 * taken from a style, and answers are named. ShowMessageBox hands each message to the
 * application's handler. A ScriptedAnswerer stands in for that handler: it records each message
 * and returns the queued answers in order. MessageShownHook, when set, is told every answered
 * message.
 */
#include "shell/MessageBox.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "shell/App.h"
#include "shell/Messages.h"
#include "testing/ScriptedAnswerer.h"

namespace {

using mrvtest::ScriptedAnswerer;
using mrvtest::Shown;
using mrvtest::Str;

TEST(MessageBox, IconAndButtonCodesBecomeSystemStyles) {
  struct {
    const char* code;
    uint32_t style;
  } icons[] = {{"!", 0x30}, {"?", 0x20}, {"i", 0x40}, {"x", 0x10},
               {"", 0},     {"@", 0},    {"!!", 0},   {"X", 0}};
  // Codes must match exactly: "X" and "!!" give 0.
  for (auto& i : icons) EXPECT_EQ(i.style, MessageBoxIconStyle(i.code)) << i.code;
  struct {
    const char* set;
    uint32_t style;
  } buttons[] = {{"Ok|Cancel", 0x1},
                 {"Retry|Cancel", 0x5},
                 {"Yes|No", 0x4},
                 {"Yes|No|Cancel", 0x3},
                 {"", 0},
                 {"yes|no", 0},
                 {"Ok", 0}};
  // Button sets are case-sensitive, and a set that is not listed, such as "Ok" alone, gives 0.
  for (auto& b : buttons) EXPECT_EQ(b.style, MessageBoxButtonStyle(b.set)) << b.set;
}

// The first button answers 1. In "Yes|No|Cancel" No answers 2, but in "Yes|No" it answers 0.
// Cancel, abort, ignore, a closed box and a failed box (-1) all give 0.
TEST(MessageBox, SystemAnswersBecomeShellAnswers) {
  enum { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };
  struct {
    const char* set;
    int system;
    int answer;
  } cases[] = {{"Yes|No|Cancel", kYes, 1},
               {"Yes|No|Cancel", kNo, 2},
               {"Yes|No|Cancel", kCancel, 0},
               {"Yes|No", kYes, 1},
               {"Yes|No", kNo, 0},
               {"Ok|Cancel", kOk, 1},
               {"Ok|Cancel", kCancel, 0},
               {"Retry|Cancel", kRetry, 1},
               {"", kOk, 1},
               {"", kAbort, 0},
               {"", kIgnore, 0},
               {"", -1, 0},  // no box could be shown
               {"", 0, 0}};
  for (auto& c : cases)
    EXPECT_EQ(c.answer, MessageBoxAnswer(c.set, c.system)) << c.set << " " << c.system;
}

TEST(MessageBox, UnattendedSecondsDefaultAnswersAndAnswerNames) {
  struct {
    const char* text;
    double seconds;
  } texts[] = {{"0", 0.0},    {"30", 30.0},       {" 2.5 ", 2.5},  {"-1", 0.0},
               {"text", 0.0}, {"5 s", 0.0},       {"", 0.0},       {"nan", 0.0},
               {"inf", 0.0},  {"1e9", 2147483.0}, {"0.001", 0.001}};
  // Text with anything after the number, negatives, "nan" and "inf" all give 0, and large values
  // are clamped to 2147483 seconds.
  for (auto& t : texts) EXPECT_EQ(t.seconds, UnattendedSecondsFromText(t.text)) << t.text;
  SetUnattendedSeconds(-3);
  EXPECT_EQ(0.0, UnattendedSeconds());
  SetUnattendedSeconds(1e12);
  EXPECT_EQ(2147483.0, UnattendedSeconds());
  // The delay is global, so it is reset to 0 before later tests run.
  SetUnattendedSeconds(0);

  enum { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kYes = 6, kNo = 7 };
  struct {
    uint32_t style;
    int answer;
  } defaults[] = {{0x0, kOk},
                  {0x1, kOk},
                  {0x101, kCancel},
                  {0x4, kYes},
                  {0x104, kNo},
                  {0x3, kYes},
                  {0x203, kCancel},
                  {0x2, kAbort},
                  {0x204, kYes},  // a third button of two:
                                  // the first, as the
                                  // system does
                  {0x5, kRetry},
                  {0x30 | 0x3, kYes}};
  // 0x100 and 0x200 pick the second and third button: 0x101 with "Ok|Cancel" gives Cancel, and
  // 0x203 with "Yes|No|Cancel" gives Cancel.
  for (auto& d : defaults) EXPECT_EQ(d.answer, DefaultSystemAnswer(d.style)) << d.style;

  struct {
    const char* set;
    int answer;
    const char* name;
  } names[] = {{"Yes|No", 1, "Yes"},
               {"Yes|No", 0, "No"},
               {"Yes|No|Cancel", 2, "No"},
               {"Yes|No|Cancel", 0, "Cancel"},
               {"Ok|Cancel", 0, "Cancel"},
               {"Retry|Cancel", 1, "Retry"},
               {"", 1, "OK"},
               {"", 0, "closed"}};
  // The empty set names 1 "OK" and names 0 "closed".
  for (auto& n : names) EXPECT_STREQ(n.name, MessageAnswerName(n.set, n.answer)) << n.set;
}

// What the hook was told of the last message.
struct Told {
  std::string text, title, buttons;
  // -9 matches no answer, so a check cannot pass by accident against a message the hook never saw.
  int answer = -9;
  aAnswerer by = kAnsweredByNobody;
  int count = 0;
} told;
void Tell(aStrd text, aStrd title, aStrd buttons, int answer, aAnswerer by) {
  told.text = Str(text), told.title = Str(title), told.buttons = Str(buttons);
  told.answer = answer, told.by = by;
  told.count++;
}

// Each answerer lives in its own block and is gone before the checks that follow it. After the
// hook is cleared, a further message leaves the count at 1.
TEST(MessageBox, EveryAnsweredMessageIsToldWithItsAnswerAndWhoGaveIt) {
  told = Told();
  MessageShownHook = Tell;
  {
    ScriptedAnswerer answerer;
    answerer.Queue(2);
    EXPECT_EQ(2, ShowMessageBox("Connect anyway?", "MIRVANE error", "!", "Yes|No|Cancel"));
  }
  EXPECT_EQ(1, told.count);
  EXPECT_EQ("Connect anyway?", told.text);
  EXPECT_EQ("MIRVANE error", told.title);
  EXPECT_EQ("Yes|No|Cancel", told.buttons);
  EXPECT_EQ(2, told.answer);
  EXPECT_EQ(kAnsweredByPerson, told.by);
  MessageShownHook = nullptr;
  {
    ScriptedAnswerer answerer;
    ShowMessageBox("not told", "T");
  }
  EXPECT_EQ(1, told.count);
}

TEST(MessageBox, ShowMessageBoxHandsParametersToTheHookAndReturnsItsAnswer) {
  ScriptedAnswerer answerer;
  answerer.Queue(2);
  answerer.Queue(1);
  EXPECT_EQ(2, ShowMessageBox("Save changes?\nThe log has changed.", "Log", "?", "Yes|No|Cancel"));
  EXPECT_EQ(1, ShowMessageBox("Done", aStrd(), aStrd(), aStrd()));
  // Once the queue is empty, the answer is 0, but the message is still recorded.
  EXPECT_EQ(0, ShowMessageBox("No answer left", "T", "i", "Ok|Cancel"));
  ASSERT_EQ(3u, answerer.shown.size());
  EXPECT_EQ((Shown{"Save changes?\nThe log has changed.", "Log", "?", "Yes|No|Cancel"}),
            answerer.shown[0]);
  EXPECT_EQ((Shown{"Done", "", "", ""}), answerer.shown[1]);
  EXPECT_EQ((Shown{"No answer left", "T", "i", "Ok|Cancel"}), answerer.shown[2]);
}

TEST(MessageBox, WithoutAHandlerTheAnswerIsZero) {
  aClApp& app = App();
  // Take every handler off for a moment, as a program that binds none.
  aClClosureList saved;
  saved.head = app.callMessWait.node->listeners.head;
  app.callMessWait.node->listeners.head = nullptr;
  // A stale result of 5 shows the answer does not come from a result left by an earlier message.
  app.messageResult = 5;
  int answer = ShowMessageBox("text", "title", "!", "Yes|No");
  app.callMessWait.node->listeners.head = saved.head;
  saved.head = nullptr;
  EXPECT_EQ(0, answer);
  // The title is stored even though no handler runs.
  EXPECT_EQ("title", Str(app.messageTitle));
}

// A message shown while another is being answered must not take the first one's answer.
void ShowInner(void*) { ShowMessageBox("inner", "Inner", "x", aStrd()); }

TEST(MessageBox, AMessageShownWhileAnsweringKeepsTheOuterAnswer) {
  ScriptedAnswerer answerer;
  answerer.Queue(1);  // outer
  answerer.Queue(0);  // inner
  // The callback shows the inner message while the outer one is being answered. The inner message
  // takes the second queued answer, and the outer one keeps its own 1.
  answerer.OnShow(ShowInner, nullptr);
  int outer = ShowMessageBox("outer", "Outer", "?", "Yes|No");
  answerer.OnShow(nullptr, nullptr);
  EXPECT_EQ(1, outer);
  ASSERT_EQ(2u, answerer.shown.size());
  EXPECT_EQ((Shown{"inner", "Inner", "x", ""}), answerer.shown[1]);
}

TEST(MessageBox, AMessageNobodyAnswersFailsTheTestInsteadOfReachingARealBox) {
  // With no answerer in place, the message is turned into a test failure that names its four
  // parameters.
  EXPECT_NONFATAL_FAILURE(ShowMessageBox("stray", "Stray", "!", aStrd()),
                          "a message reached the real message box: {text \"stray\", title "
                          "\"Stray\", icon \"!\", buttons \"\"}");
}

}  // namespace
