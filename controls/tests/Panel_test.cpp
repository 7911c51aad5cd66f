/*
 * Checks how a panel lays out its children: the rectangle its border and bevels leave, the order
 * of the aligned groups, the sort inside a group, hidden, unaligned and changed children, and
 * sizes that would go negative. A second case checks that a change to the panel or to an aligned
 * child lays it out again.
 */
#include "controls/Panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/Label.h"

namespace {

// One child as placed before the layout; bounds are edges, turned into a size when the label is
// built.
struct Child {
  TAlign align;
  TARect bounds;  // left, top, right, bottom as placed before the layout
  bool visible;
};

// Border 2 leaves {2,2,265,25} in 267 by 27, so the 84-wide right child starts at 265 - 84 = 181
// and fills the height. In the group case top takes 15 of 100, bottom 30, left 20, right 10, and
// the client gets {20,15,90,70}.
TEST(TAPanel, LaysOutItsChildren) {
  struct {
    const char* name;
    int32_t width, height;
    TBevelCut inner, outer;
    int32_t borderWidth;
    std::vector<Child> children;
    int changed;  // index of the child whose change starts the layout, -1 for none
    std::vector<TARect> expected;
  } cases[] = {
      {"the log window's Close button lands at left 181, top 2, 84 x 23",
       267,
       27,
       bvNone,
       bvNone,
       2,
       {{alRight, {0, 0, 84, 23}, true}},
       -1,
       {{181, 2, 265, 25}}},
      {"children that are all unaligned stay where they are, also over the border",
       100,
       50,
       bvLowered,
       bvRaised,
       5,
       {{alNone, {-3, -4, 20, 10}, true}, {alNone, {90, 40, 130, 70}, true}},
       -1,
       {{-3, -4, 20, 10}, {90, 40, 130, 70}}},
      {"each bevel that is not none and the border shrink the rectangle",
       100,
       50,
       bvLowered,
       bvRaised,
       3,
       {{alClient, {0, 0, 1, 1}, true}},
       -1,
       {{5, 5, 95, 45}}},
      {"groups go top, bottom, left, right, then client takes the rest",
       100,
       100,
       bvNone,
       bvNone,
       0,
       {{alClient, {0, 0, 5, 5}, true},
        {alRight, {0, 0, 10, 5}, true},
        {alLeft, {0, 0, 20, 5}, true},
        {alBottom, {0, 0, 5, 30}, true},
        {alTop, {0, 0, 5, 15}, true}},
       -1,
       {{20, 15, 90, 70}, {90, 15, 100, 70}, {0, 15, 20, 70}, {0, 70, 100, 100}, {0, 0, 100, 15}}},
      {"top children by ascending top edge, left children by ascending left edge",
       100,
       100,
       bvNone,
       bvNone,
       0,
       {{alTop, {0, 50, 5, 60}, true},
        {alTop, {0, 10, 5, 15}, true},
        {alLeft, {40, 0, 50, 5}, true},
        {alLeft, {30, 0, 33, 5}, true}},
       -1,
       {{0, 5, 100, 15}, {0, 0, 100, 5}, {3, 15, 13, 100}, {0, 15, 3, 100}}},
      {"bottom children lowest first, right children rightmost first",
       100,
       100,
       bvNone,
       bvNone,
       0,
       {{alBottom, {0, 10, 5, 20}, true},
        {alBottom, {0, 80, 5, 85}, true},
        {alRight, {10, 0, 14, 5}, true},
        {alRight, {60, 0, 66, 5}, true}},
       -1,
       {{0, 85, 100, 95}, {0, 95, 100, 100}, {90, 0, 94, 85}, {94, 0, 100, 85}}},
      {"the child whose change started the layout goes first in its group",
       100,
       100,
       bvNone,
       bvNone,
       0,
       {{alTop, {0, 0, 5, 10}, true}, {alTop, {0, 90, 5, 110}, true}},
       1,
       {{0, 20, 100, 30}, {0, 0, 100, 20}}},
      {"a hidden child is not placed and takes no room",
       100,
       100,
       bvNone,
       bvNone,
       0,
       {{alTop, {7, 7, 12, 17}, false}, {alTop, {0, 0, 5, 10}, true}},
       -1,
       {{7, 7, 12, 17}, {0, 0, 100, 10}}},
      {"a width or height that would be negative stays the child's own",
       10,
       10,
       bvNone,
       bvNone,
       6,
       {{alTop, {0, 0, 7, 3}, true}, {alLeft, {0, 0, 4, 9}, true}, {alClient, {1, 1, 2, 2}, true}},
       -1,
       {{6, 6, 13, 9}, {6, 9, 10, 18}, {1, 1, 2, 2}}},
  };
  // Border 6 in 10 by 10 leaves the inverted {6,6,4,4}, so the top child keeps its width 7, the
  // left child keeps its height 9 below it, and the client child is not moved at all.
  for (auto& c : cases) {
    TAPanel panel;
    panel.width = c.width;
    panel.height = c.height;
    panel.BevelInner = c.inner;
    panel.BevelOuter = c.outer;
    panel.BorderWidth = c.borderWidth;
    // Sized once and never grown, so the pointers the panel keeps stay valid.
    std::vector<TALabel> labels(c.children.size());
    for (size_t i = 0; i < labels.size(); ++i) {
      const Child& child = c.children[i];
      labels[i].left = child.bounds.left;
      labels[i].top = child.bounds.top;
      labels[i].width = child.bounds.Width();
      labels[i].height = child.bounds.Height();
      labels[i].visible = child.visible;
      labels[i].parent = &panel;  // joined without a layout: the case starts it below
      panel.children.Append(&labels[i]);
      // The align is set on the field like the bounds, so the Realign below does the layout the
      // case checks.
      labels[i].align = child.align;
    }
    // Null means no child started the change; otherwise that child goes first in its group, as
    // child 1 is put at the top in its case.
    panel.Realign(c.changed < 0 ? nullptr : &labels[c.changed]);
    for (size_t i = 0; i < labels.size(); ++i) {
      TARect got = labels[i].BoundsRect();
      EXPECT_EQ(c.expected[i], got) << c.name << ": child " << i << " at " << got.left << ","
                                    << got.top << " " << got.right << "," << got.bottom;
    }
  }
}

TEST(TAPanel, AnAlignedChildThatChangesLaysThePanelOutAgain) {
  TAPanel panel;
  panel.width = 267;
  panel.height = 27;
  panel.BevelInner = bvNone;
  panel.BorderWidth = 2;
  TALabel button;
  button.width = 84;
  button.height = 23;
  // Aligned before it joins, so joining lays it out at once at left 181.
  button.SetAlign(alRight);
  button.SetParent(&panel);
  EXPECT_EQ((TARect{181, 2, 265, 25}), button.BoundsRect());
  // A wider panel lays out again: its layout right edge is 298, so the button moves to 298 - 84 =
  // 214.
  panel.SetBounds(0, 0, 300, 27);
  EXPECT_EQ((TARect{214, 2, 298, 25}), button.BoundsRect());
  button.SetBounds(0, 0, 50, 23);  // a new width: the layout puts it back at the right edge
  EXPECT_EQ((TARect{248, 2, 298, 25}), button.BoundsRect());
  // Detaching removes the button from the panel's children.
  button.SetParent(nullptr);
  EXPECT_EQ(0, panel.children.Count());
}

}  // namespace
