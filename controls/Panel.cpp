// The panel's layout rectangle, its layout and its painting.

#include "controls/Panel.h"

#include "controls/Draw.h"

TAPanel::TAPanel() : BevelInner(bvLowered), BevelOuter(bvNone), BevelWidth(1), BorderWidth(0) {}

// Children are detached from the end, SetParent taking each out of children, until the list is
// empty; only then is the window destroyed.
TAPanel::~TAPanel() {
  while (children.Count() > 0) children[children.Count() - 1]->SetParent(nullptr);
  DestroyWindow();
}

// Border 3 with both bevels at width 1 insets 5 per side, so a 100 by 50 client area lays out in
// {5,5,95,45}.
TARect TAPanel::LayoutRect() const {
  TARect r = ClientRect();
  int32_t inset = BorderWidth;
  if (BevelOuter != bvNone) inset += BevelWidth;
  if (BevelInner != bvNone) inset += BevelWidth;
  return TARect{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
}

void TAPanel::AlignControls(TAControl* changed, TARect* rect) {
  *rect = LayoutRect();
  AlignChildren(this, changed, rect);
}

// The face fills the whole area first, so the border band between the two bevels stays
// face-coloured, matching the inset LayoutRect uses.
void TAPanel::PaintFrame(aDrawContext dc) {
  TARect r = ClientRect();
  FillColor(dc, r, color);
  if (BevelOuter != bvNone) {
    bool raised = BevelOuter == bvRaised;
    Frame3D(dc, &r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight,
            BevelWidth);
  }
  r = TARect{r.left + BorderWidth, r.top + BorderWidth, r.right - BorderWidth,
             r.bottom - BorderWidth};
  if (BevelInner != bvNone) {
    bool raised = BevelInner == bvRaised;
    Frame3D(dc, &r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight,
            BevelWidth);
  }
}
