#pragma once
// TAPanel: a panel that lays out its children itself, inside its border and bevels.

#include "controls/Control.h"

class TAPanel : public TAWinControl {
 public:
  // Bevel inner lowered, outer none, border 0, bevel width 1, no window yet.
  TAPanel();
  ~TAPanel() override;

  TBevelCut BevelInner;
  TBevelCut BevelOuter;
  int32_t BevelWidth;
  int32_t BorderWidth;

  // The client area less the border, and the bevel width for each bevel that is not none.
  TARect LayoutRect() const;
  // Lays out only when some child is aligned (see AlignChildren), inside LayoutRect.
  void AlignControls(TAControl* changed, TARect* rect) override;

  // Makes the panel's window as a child of parentWindow; false (and no window) where none can
  // be made. The window paints the bevels and the graphic children and routes the mouse to them.
  bool CreateWindowIn(aWindow parentWindow);
  void DestroyWindow();
  // Paints the panel and its graphic children on dc; what the window does on a paint request.
  void PaintAll(aDrawContext dc);

 private:
  void PaintFrame(aDrawContext dc);
};
