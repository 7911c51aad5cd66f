// The state button: its look from its state, the mouse and key rules, and its hint.

#include "controls/StateButton.h"

TAStateButton::TAStateButton()
    : Default(false),
      Cancel(false),
      Flat(false),
      Down(false),
      pressed(false),
      hot(false),
      Hint(20, 20),
      OnClick(nullptr),
      OnMouseEnter(nullptr),
      OnMouseLeave(nullptr),
      eventData(nullptr) {
  Bevel = bvRaised;
}

// Default changes both the hint and the border, so both are redone; Cancel touches only the hint,
// so SetCancel asks for no repaint.
void TAStateButton::SetDefault(bool value) {
  Default = value;
  RebuildHint();
  UpdateLook();
}

void TAStateButton::SetCancel(bool value) {
  Cancel = value;
  RebuildHint();
}

void TAStateButton::SetHint(aStrd text) {
  Hint.Assign(text);
  RebuildHint();
}

// Disabling drops a press in progress, so the later release clicks nothing.
void TAStateButton::SetEnabled(bool value) {
  enabled = value;
  if (!enabled) pressed = false;
  UpdateLook();
}

// A trailing "(...)" and the spaces before it are cut first, so rebuilding repeats cleanly: "Close
// (Enter)" with Default turned off becomes "Close". With no "(" before the ")" the text stays
// whole.
void TAStateButton::RebuildHint() {
  aStrd text = Hint.View();
  if (text.length > 0 && text.data[text.length - 1] == ')') {
    int32_t open = text.length - 1;
    while (open >= 0 && text.data[open] != '(') --open;
    if (open >= 0) {
      text.length = open;
      while (text.length > 0 && text.data[text.length - 1] == ' ') --text.length;
    }
  }
  aString rebuilt(text.length + 16, 20);
  rebuilt.Append(text);
  if (Default && Cancel)
    rebuilt.Append(" (Enter,Escape)");
  else if (Default)
    rebuilt.Append(" (Enter)");
  else if (Cancel)
    rebuilt.Append(" (Escape)");
  Hint.Assign(rebuilt.View());
}

// The pressed look shows while Down, or while held with the mouse still over it; a flat button
// shows no bevel until hovered or held. The white highlight needs the pressed look without hot,
// which with these rules means Down.
void TAStateButton::UpdateLook() {
  if (!enabled) pressed = false;
  bool pressedLook = Down || (pressed && hot);
  Shifted = pressedLook;
  Grayed = !enabled;
  Border = Default;
  if (pressedLook)
    Bevel = bvLowered;
  else
    Bevel = Flat && !pressed && !hot ? bvNone : bvRaised;
  HighlightColor = pressedLook && !hot ? clWhite : clNone;
  Invalidate();
}

void TAStateButton::Click() {
  if (OnClick) OnClick(eventData);
}

void TAStateButton::SetHot(bool value) {
  hot = value;
  UpdateLook();
  // Enter or leave is raised on every call, even when hot didn't change.
  TANotify notify = value ? OnMouseEnter : OnMouseLeave;
  if (notify) notify(eventData);
}

void TAStateButton::MouseDown(int32_t x, int32_t y, int32_t shift) {
  if (!enabled || pressed) return;
  pressed = true;
  hot = true;
  UpdateLook();
}

void TAStateButton::MouseMove(int32_t x, int32_t y, int32_t shift) {
  if (!pressed) return;
  bool inside = Contains(x, y);
  if (inside == hot) return;
  hot = inside;
  UpdateLook();
}

void TAStateButton::MouseUp(int32_t x, int32_t y, int32_t shift, bool cursorOver) {
  if (!pressed) return;
  pressed = false;
  hot = false;
  // A release inside clicks after the look is updated; outside it only cancels the press. Either
  // way hover is then set from cursorOver.
  if (Contains(x, y)) {
    Down = false;
    UpdateLook();
    Click();
  } else {
    UpdateLook();
  }
  SetHot(cursorOver);
}

void TAStateButton::MouseEnter() {
  if (enabled) SetHot(true);
}

void TAStateButton::MouseLeave() { SetHot(false); }

// Any modifier, a disabled button, or another key returns false without a click.
bool TAStateButton::DialogKey(int32_t key, int32_t shift) {
  if (!enabled || (shift & (kShift | kCtrl | kAlt)) != 0) return false;
  if (!((key == 13 && Default) || (key == 27 && Cancel))) return false;
  Click();
  return true;
}
