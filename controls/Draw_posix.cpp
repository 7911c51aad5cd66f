// Drawing where there is no system to draw on: text is measured with fixed metrics.

#include "controls/Draw.h"

void* ControlFont() { return nullptr; }

void FillColor(aDrawContext, TARect, TColor) {}

TARect MeasureText(aStrd text, int32_t width, uint32_t format, void*) {
  const int32_t kChar = 6, kLine = 13;
  int32_t lines = 1, column = 0, widest = 0;
  int32_t perLine = (format & kTextWordBreak) && width >= kChar ? width / kChar : INT32_MAX;
  for (int32_t i = 0; i < text.length; ++i) {
    if (text.data[i] == '\n' || column == perLine) {
      ++lines;
      column = 0;
      if (text.data[i] == '\n') continue;
    }
    ++column;
    if (column > widest) widest = column;
  }
  return TARect{0, 0, widest * kChar, lines * kLine};
}

void DrawTextIn(aDrawContext, aStrd, TARect, uint32_t, TColor, void*) {}
