#pragma once
// The few drawing operations the controls use, on a platform device context: filled
// rectangles, 3D frames and text. Platform; where there is no system the text is measured with
// fixed metrics (6 by 13 pixels a character) and nothing is drawn.

#include <cstdint>

#include "controls/Control.h"

// Text format bits, as the controls ask for them.
enum {
  kTextLeft = 0,
  kTextCenter = 1,
  kTextRight = 2,
  kTextWordBreak = 0x10,
  kTextNoPrefix = 0x800,
};

// The font all controls draw with: "MS Sans Serif" at height -11, made once. Platform.
void* ControlFont();

void FillColor(aDrawContext dc, TARect r, TColor color);
// Draws width 1-pixel rings inside *r, shrinking it: left and top lines in topLeft, right and
// bottom lines (with the top-right and bottom-left corners) in bottomRight.
void Frame3D(aDrawContext dc, TARect* r, TColor topLeft, TColor bottomRight, int32_t width);
// The size text takes when wrapped at width (kTextWordBreak) in font (null: the control font);
// "\n" breaks.
TARect MeasureText(aStrd text, int32_t width, uint32_t format, void* font = nullptr);
// Draws text inside r with a transparent background, in font (null: the control font).
void DrawTextIn(aDrawContext dc, aStrd text, TARect r, uint32_t format, TColor color,
                void* font = nullptr);
