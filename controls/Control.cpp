// Controls as plain data: placement, parents and children, the standard layout and mouse routing.

#include "controls/Control.h"

// clNone is checked first: it lacks the system bit, and masking it would otherwise give white. For
// a system colour the low byte is the index, so clBtnFace looks up SystemColor(15), and any top
// byte in the result is dropped.
TColor ResolveColor(TColor color) {
  if (color == clNone) return clBlack;
  if (color & kSystemColor) return SystemColor(static_cast<int32_t>(color & 0xFF)) & 0xFFFFFFu;
  return color & 0xFFFFFFu;
}

// Each channel is averaged on its own, with the division rounding down: 0xFF and 0x00 give 0x7F.
// The sum of two bytes is at most 510, so no channel carries into the next, and the top byte stays
// zero.
TColor MixColors(TColor a, TColor b) {
  a = ResolveColor(a);
  b = ResolveColor(b);
  TColor mixed = 0;
  for (int shift = 0; shift < 24; shift += 8)
    mixed |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
  return mixed;
}

TAControl::TAControl()
    : left(0),
      top(0),
      width(0),
      height(0),
      align(alNone),
      visible(true),
      enabled(true),
      color(clBtnFace),
      fontColor(clWindowText),
      font(nullptr),
      parent(nullptr) {}

// Leaving the parent takes this control out of the parent's children, captured and hot, so that
// the parent keeps no pointer to a destroyed control.
TAControl::~TAControl() { SetParent(nullptr); }

void TAControl::SetBounds(int32_t left_, int32_t top_, int32_t width_, int32_t height_) {
  if (left_ == left && top_ == top && width_ == width && height_ == height) return;
  // Invalidating before and after the change repaints both the old and the new area.
  Invalidate();
  bool resized = width_ != width || height_ != height;
  left = left_;
  top = top_;
  width = width_;
  height = height_;
  PlaceWindow();
  Invalidate();
  // The cast relies on every control that is not graphic being a TAWinControl; a resized windowed
  // control lays out its own children.
  if (resized && !IsGraphic()) static_cast<TAWinControl*>(this)->Realign(nullptr);
  // This control is passed as changed so that it comes first in its group; when this call comes
  // from the parent's own layout, the aligning flag makes it return at once.
  if (parent && align != alNone) parent->Realign(this);
}

void TAControl::SetAlign(TAlign value) {
  if (value == align) return;
  align = value;
  if (parent) parent->Realign(this);
}

void TAControl::SetVisible(bool value) {
  if (value == visible) return;
  Invalidate();
  visible = value;
  Invalidate();
  if (parent && align != alNone) parent->Realign(this);
}

void TAControl::SetParent(TAWinControl* newParent) {
  if (newParent == parent) return;
  if (parent) {
    TAWinControl* old = parent;
    // Clearing these stops mouse routing from calling a child that has left.
    if (old->captured == this) old->captured = nullptr;
    if (old->hot == this) old->hot = nullptr;
    tArray<TAControl*>& list = old->children;
    for (int32_t i = 0; i < list.Count(); ++i) {
      if (list[i] != this) continue;
      // The later children move down one slot, so the painting and hit-test order of the rest is
      // kept.
      for (int32_t j = i + 1; j < list.Count(); ++j) list[j - 1] = list[j];
      --list.length;
      break;
    }
    Invalidate();
    parent = nullptr;
    // A child that was aligned has freed its share of the old parent's space, so the remaining
    // children are laid out again with none of them placed first.
    if (align != alNone) old->Realign(nullptr);
  }
  if (newParent) {
    parent = newParent;
    newParent->children.Append(this);
    if (align != alNone) newParent->Realign(this);
    Invalidate();
  }
}

aWindow TAControl::HostWindow() const {
  for (const TAControl* c = this; c; c = c->parent) {
    if (!c->IsGraphic() && static_cast<const TAWinControl*>(c)->window)
      return static_cast<const TAWinControl*>(c)->window;
  }
  return nullptr;
}

TAWinControl::TAWinControl() : window(nullptr), captured(nullptr), hot(nullptr), aligning(false) {}

// Children are detached from the last one back, so each removal finds its child at the end and
// shifts nothing; they are detached, not deleted.
TAWinControl::~TAWinControl() {
  while (children.Count() > 0) children[children.Count() - 1]->SetParent(nullptr);
}

void TAWinControl::Realign(TAControl* changed) {
  TARect rect = ClientRect();
  AlignControls(changed, &rect);
}

TAControl* TAWinControl::GraphicChildAt(int32_t x, int32_t y) const {
  // Later children are painted over earlier ones, so the search runs backwards and finds the
  // topmost child first.
  for (int32_t i = children.Count() - 1; i >= 0; --i) {
    TAControl* c = children[i];
    if (c->IsGraphic() && c->visible && c->Contains(x - c->left, y - c->top)) return c;
  }
  return nullptr;
}

void TAWinControl::RouteMouseDown(int32_t x, int32_t y, int32_t shift) {
  // Only a child under the point can take the mouse; the first press captures it until
  // RouteMouseUp.
  TAControl* target = captured ? captured : GraphicChildAt(x, y);
  if (!target) return;
  captured = target;
  target->MouseDown(x - target->left, y - target->top, shift);
}

void TAWinControl::RouteMouseMove(int32_t x, int32_t y, int32_t shift) {
  // A child holding the mouse tracks whether it is over itself until the release.
  if (captured) {
    captured->MouseMove(x - captured->left, y - captured->top, shift);
    return;
  }
  TAControl* over = GraphicChildAt(x, y);
  if (over != hot) {
    TAControl* was = hot;
    hot = over;
    // The old child hears that the mouse left before the new one hears that it entered.
    if (was) was->MouseLeave();
    if (over) over->MouseEnter();
  }
  if (over) over->MouseMove(x - over->left, y - over->top, shift);
}

void TAWinControl::RouteMouseUp(int32_t x, int32_t y, int32_t shift) {
  TAControl* target = captured ? captured : GraphicChildAt(x, y);
  // Capture ends before the hit test, so the child under the cursor is found normally.
  captured = nullptr;
  if (!target) return;
  // The child tells entering or leaving itself from whether the cursor is over it.
  TAControl* over = GraphicChildAt(x, y);
  hot = over;
  target->MouseUp(x - target->left, y - target->top, shift, over == target);
  // Moves during the capture did not update hot, so a different child now under the cursor is told
  // that the mouse has entered.
  if (over && over != target) over->MouseEnter();
}

void TAWinControl::RouteMouseLeave() {
  if (captured) return;  // the child holding the mouse hears of it on release
  TAControl* was = hot;
  hot = nullptr;
  if (was) was->MouseLeave();
}

bool TAWinControl::OfferDialogKey(int32_t key, int32_t shift) {
  // The search is depth-first in child order, and the first control that takes the key ends it.
  for (int32_t i = 0; i < children.Count(); ++i) {
    TAControl* c = children[i];
    if (!c->visible || !c->enabled) continue;
    if (c->DialogKey(key, shift)) return true;
    if (!c->IsGraphic() && static_cast<TAWinControl*>(c)->OfferDialogKey(key, shift)) return true;
  }
  return false;
}

namespace {

// Whether a goes before b in its alignment group.
bool Before(TAlign align, const TAControl* a, const TAControl* b) {
  switch (align) {
    case alTop:
      return a->top < b->top;
    case alBottom:
      // Bottom children are compared by their bottom edges, with the larger edge first, so the
      // lowest child takes the bottom slice.
      return a->top + a->height > b->top + b->height;
    case alLeft:
      return a->left < b->left;
    case alRight:
      return a->left + a->width > b->left + b->width;
    default:
      return false;
  }
}

// Each placed child takes a slice from one side of the rect, which then shrinks. With rect
// 0,0,100,80 and a top child 20 high, the child gets 0,0,100,20 and rect.top becomes 20. A client
// child is placed only while some area is left.
void Place(TAControl* c, TARect* r) {
  int32_t w = r->right - r->left;
  int32_t h = r->bottom - r->top;
  switch (c->align) {
    case alTop:
      c->SetBounds(r->left, r->top, w < 0 ? c->width : w, c->height);
      r->top += c->height;
      break;
    case alBottom:
      c->SetBounds(r->left, r->bottom - c->height, w < 0 ? c->width : w, c->height);
      r->bottom -= c->height;
      break;
    case alLeft:
      c->SetBounds(r->left, r->top, c->width, h < 0 ? c->height : h);
      r->left += c->width;
      break;
    case alRight:
      c->SetBounds(r->right - c->width, r->top, c->width, h < 0 ? c->height : h);
      r->right -= c->width;
      break;
    case alClient:
      if (w > 0 && h > 0) c->SetBounds(r->left, r->top, w, h);
      break;
    default:
      break;
  }
}

}  // namespace

void AlignChildren(TAWinControl* parent, TAControl* changed, TARect* rect) {
  tArray<TAControl*>& children = parent->children;
  bool any = false;
  // Without any aligned child the layout does nothing and does not take the aligning flag.
  for (int32_t i = 0; i < children.Count(); ++i) any = any || children[i]->align != alNone;
  if (!any) return;
  // Placing a child moves it, and a moved aligned child would ask for this layout again: the
  // running layout is the answer to that, so nested requests are ignored.
  if (parent->aligning) return;
  // No return comes between setting the flag and clearing it, so it cannot stay set after the
  // layout.
  parent->aligning = true;
  const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
  tArray<TAControl*> group;
  for (TAlign align : order) {
    group.Clear();
    // The changed child goes first only if it still belongs to this parent, is visible and is in
    // this group.
    if (changed && changed->parent == parent && changed->visible && changed->align == align)
      group.Append(changed);
    for (int32_t i = 0; i < children.Count(); ++i) {
      TAControl* c = children[i];
      if (c == changed || !c->visible || c->align != align) continue;
      // Stable insertion after the changed child: equal keys keep the child order.
      int32_t at = changed && group.Count() > 0 && group[0] == changed ? 1 : 0;
      while (at < group.Count() && !Before(align, c, group[at])) ++at;
      group.Insert(at, &c, 1);
    }
    for (int32_t i = 0; i < group.Count(); ++i) Place(group[i], rect);
  }
  parent->aligning = false;
}
