#pragma once
// TAStateButton: a flat painted push button on the painted label. Its look follows its state
// (pressed, hot, down, enabled); Enter and Escape press it when it is the default or cancel
// button; its hint names those keys.

#include "controls/Label.h"

typedef void (*TANotify)(void* data);

class TAStateButton : public TALabel {
 public:
  // Bevel raised, not default, not cancel, not flat, not down.
  TAStateButton();

  bool Default;  // Enter presses it
  bool Cancel;   // Escape presses it
  bool Flat;
  bool Down;     // stays false: the button is in no group
  bool pressed;  // the left button went down on it and is still held
  bool hot;      // the mouse is over it
  aString Hint;

  TANotify OnClick;
  TANotify OnMouseEnter;
  TANotify OnMouseLeave;
  void* eventData;  // passed to the three notifications

  void SetDefault(bool value);
  void SetCancel(bool value);
  // Stores the hint with any "(...)" at its end replaced by the keys that press the button:
  // " (Enter,Escape)", " (Enter)", " (Escape)", or nothing.
  void SetHint(aStrd text);
  // A disabled button is never pressed and looks grayed.
  void SetEnabled(bool value);

  // Shifted, Grayed, Border, Bevel and HighlightColor from the state, then a repaint.
  void UpdateLook();
  // Raises OnClick.
  void Click();

  void MouseDown(int32_t x, int32_t y, int32_t shift) override;
  void MouseMove(int32_t x, int32_t y, int32_t shift) override;
  void MouseUp(int32_t x, int32_t y, int32_t shift, bool cursorOver) override;
  void MouseEnter() override;
  void MouseLeave() override;
  // Enter (13) on a default button, Escape (27) on a cancel button, with no Shift, Ctrl or Alt:
  // a click, and true.
  bool DialogKey(int32_t key, int32_t shift) override;

 private:
  void RebuildHint();
  void SetHot(bool value);
};
