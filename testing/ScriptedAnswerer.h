#pragma once
// Messages in unit tests: a scripted answerer in place of the message box, and a guard that fails
// a test whose message would reach the real box.

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/App.h"
#include "testing/Text.h"

namespace mrvtest {

// A message as the program showed it.
struct Shown {
  std::string text, title, icon, buttons;
  bool operator==(const Shown& o) const {
    return text == o.text && title == o.title && icon == o.icon && buttons == o.buttons;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Shown& m) {
  return out << "{text \"" << m.text << "\", title \"" << m.title << "\", icon \"" << m.icon
             << "\", buttons \"" << m.buttons << "\"}";
}

// Answers every message in place of the standard message box while it lives: it is bound first
// and exclusively to "CallMessWait", records each message and gives the queued answers in turn
// (then 0, as a box closed unanswered).
class ScriptedAnswerer {
 public:
  ScriptedAnswerer() : node_(App().callMessWait.node) {
    node_->listeners.AddExclusive(&ScriptedAnswerer::Answer, this);
  }
  ~ScriptedAnswerer() { node_->listeners.Remove(&ScriptedAnswerer::Answer, this); }
  ScriptedAnswerer(const ScriptedAnswerer&) = delete;
  ScriptedAnswerer& operator=(const ScriptedAnswerer&) = delete;

  void Queue(int answer) { answers_.push_back(answer); }
  // Called once, while the next message is being answered (after it is recorded), before the
  // answer is given.
  void OnShow(void (*action)(void*), void* data) {
    action_ = action;
    actionData_ = data;
  }

  std::vector<Shown> shown;

 private:
  static void Answer(void* self, void* argument) {
    ScriptedAnswerer* a = static_cast<ScriptedAnswerer*>(self);
    aClApp& app = App();
    a->shown.push_back({Str(static_cast<aClNode*>(argument)->Text()), Str(app.messageTitle),
                        Str(app.messageIcon), Str(app.messageButtons)});
    int answer = 0;
    if (!a->answers_.empty()) {
      answer = a->answers_.front();
      a->answers_.pop_front();
    }
    if (void (*action)(void*) = a->action_) {
      a->action_ = nullptr;
      action(a->actionData_);
    }
    app.messageResult = answer;
  }

  aClNode* node_;
  std::deque<int> answers_;
  void (*action_)(void*) = nullptr;
  void* actionData_ = nullptr;
};

// No message of a unit test may reach the real message box: under a display it would wait for a
// click, and without one it answers at once and hides that a message was shown at all. Bound in
// front of the standard handler for the whole run; a ScriptedAnswerer goes in front of it.
class NoRealMessageBoxes : public ::testing::Environment {
 public:
  void SetUp() override {
    App().callMessWait.node->listeners.AddExclusive(&NoRealMessageBoxes::Refuse, this);
  }
  void TearDown() override {
    App().callMessWait.node->listeners.Remove(&NoRealMessageBoxes::Refuse, this);
  }

 private:
  static void Refuse(void*, void* argument) {
    aClApp& app = App();
    ADD_FAILURE() << "a message reached the real message box: "
                  << Shown{Str(static_cast<aClNode*>(argument)->Text()), Str(app.messageTitle),
                           Str(app.messageIcon), Str(app.messageButtons)};
    app.messageResult = 0;
  }
};

// One per test program, however many of its files include this one.
inline ::testing::Environment* const noRealMessageBoxes =
    ::testing::AddGlobalTestEnvironment(new NoRealMessageBoxes);

}  // namespace mrvtest
