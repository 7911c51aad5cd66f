#pragma once
// The small control framework the operator log window is built on: rectangles, alignment,
// colours, and controls that keep their placement and state as plain data, with a window only
// where the system can make one. Tests reach every rule without a window; where a window exists
// the same data drives it. Main thread only.

#include <cstdint>

#include "foundation/Array.h"
#include "foundation/Strings.h"

// A window or device-context handle of the platform, opaque here so that the rules build and run
// without the platform's headers.
typedef void* aWindow;
typedef void* aDrawContext;

struct TARect {
  int32_t left, top, right, bottom;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const TARect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Colours: 0x00BBGGRR, or a system colour (kSystemColor | the system's colour index), resolved
// when painting so that the operator's colour scheme is followed.
typedef uint32_t TColor;
const TColor kSystemColor = 0x80000000u;
const TColor clNone = 0x1FFFFFFFu;
const TColor clBlack = 0x000000u;
const TColor clWhite = 0xFFFFFFu;
const TColor clWindowText = kSystemColor | 8;
const TColor clBtnFace = kSystemColor | 15;
const TColor clBtnShadow = kSystemColor | 16;
const TColor clBtnText = kSystemColor | 18;
const TColor clBtnHighlight = kSystemColor | 20;

// The system's colour for an index; platform (the classic defaults where there is no system).
TColor SystemColor(int32_t index);
// A plain 0x00BBGGRR colour: system colours are looked up, clNone gives black.
TColor ResolveColor(TColor color);
// Each of red, green and blue the average of the two, rounded down.
TColor MixColors(TColor a, TColor b);

// Shift state of a key or mouse event.
enum { kShift = 1, kCtrl = 2, kAlt = 4 };

class TAWinControl;

// A control: placement, alignment, visibility and enabled state. A graphic control has no window
// of its own; its parent paints it and hands it the mouse.
class TAControl {
 public:
  TAControl();
  virtual ~TAControl();
  TAControl(const TAControl&) = delete;
  TAControl& operator=(const TAControl&) = delete;

  int32_t left, top, width, height;
  TAlign align;
  bool visible;
  bool enabled;
  TColor color;
  TColor fontColor;
  void* font;  // the platform font its text is drawn in; null: ControlFont() (controls/Draw.h)
  TAWinControl* parent;

  // Moves and sizes the control; an aligned control then has its parent lay out again, with this
  // one first in its group.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  void SetAlign(TAlign value);
  void SetVisible(bool value);
  // Joins parent's children (last), leaving any previous parent; null leaves.
  void SetParent(TAWinControl* parent);
  TARect BoundsRect() const { return TARect{left, top, left + width, top + height}; }
  bool Contains(int32_t x, int32_t y) const {  // in the control's own coordinates
    return x >= 0 && y >= 0 && x < width && y < height;
  }

  // Asks for a repaint of the control's area; nothing happens where there is no window.
  void Invalidate();
  // The window of the control, or of the nearest parent that has one; null without.
  aWindow HostWindow() const;

  // Graphic controls paint themselves on the parent's device context, whose origin the caller has
  // moved to the control's top left corner.
  virtual void Paint(aDrawContext dc) {}
  virtual bool IsGraphic() const { return false; }
  // Mouse events of graphic controls, in the control's own coordinates.
  virtual void MouseDown(int32_t x, int32_t y, int32_t shift) {}
  virtual void MouseMove(int32_t x, int32_t y, int32_t shift) {}
  virtual void MouseUp(int32_t x, int32_t y, int32_t shift, bool cursorOver) {}
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  // A key the form offers to its controls before its own handling; true when taken.
  virtual bool DialogKey(int32_t key, int32_t shift) { return false; }

 protected:
  // Where a windowed control puts its window; nothing for graphic controls.
  virtual void PlaceWindow() {}
};

// A control that may hold a window of its own and holds child controls.
class TAWinControl : public TAControl {
 public:
  TAWinControl();
  ~TAWinControl() override;

  aWindow window;  // null where none was made
  tArray<TAControl*> children;

  // The area children are laid out in and painted on, in the control's coordinates.
  virtual TARect ClientRect() const { return TARect{0, 0, width, height}; }
  // Lays out the children; changed is the child whose change asked for it, or null.
  void Realign(TAControl* changed);
  // The layout itself; the default leaves every child where it is.
  virtual void AlignControls(TAControl* changed, TARect* rect) {}

  // The graphic child under a point of the client area, last painted first; null for none.
  TAControl* GraphicChildAt(int32_t x, int32_t y) const;
  // The mouse as the window reports it, routed to graphic children: a child that took a button
  // keeps the mouse until it is released; the child under the mouse is told on entering and
  // leaving.
  void RouteMouseDown(int32_t x, int32_t y, int32_t shift);
  void RouteMouseMove(int32_t x, int32_t y, int32_t shift);
  void RouteMouseUp(int32_t x, int32_t y, int32_t shift);
  void RouteMouseLeave();
  // Offers a key to every enabled, visible child, descending into windowed ones; true when one
  // took it.
  bool OfferDialogKey(int32_t key, int32_t shift);

  TAControl* captured;  // the graphic child that holds the mouse, or null
  TAControl* hot;       // the graphic child the mouse is over, or null
  bool aligning;        // a layout of the children is running

 protected:
  void PlaceWindow() override;
};

// The standard layout: the rectangle is shared out among the visible aligned children, group by
// group (top, bottom, left, right, client); within a group the changed child comes first, then
// top children by top edge, bottom children lowest first, left children by left edge, right
// children rightmost first, client children in child order. A width or height that would be
// negative stays the child's own. Nothing moves when no child is aligned.
void AlignChildren(TAWinControl* parent, TAControl* changed, TARect* rect);
