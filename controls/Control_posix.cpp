// Controls where there is no window system: the classic system colours, nothing to repaint.

#include "controls/Control.h"

TColor SystemColor(int32_t index) {
  switch (index) {
    case 15:  // button face
      return 0xC0C0C0;
    case 16:  // button shadow
      return 0x808080;
    case 20:  // button highlight
      return 0xFFFFFF;
    default:  // texts
      return 0x000000;
  }
}

void TAControl::Invalidate() {}

void TAWinControl::PlaceWindow() {}
