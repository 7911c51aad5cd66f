/*
 * Checks the label's colour mixing, its look from border, bevel, own colour and highlight, and how
 * the caption is split at bars, centred and shifted. Each case makes a fresh label and reads
 * ComputeLook, so nothing is painted.
 */
#include "controls/Label.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/Draw.h"
#include "controls/Panel.h"
#include "testing/Text.h"

namespace {

using mrvtest::Str;

// Bytes average on their own, rounding down: 0x01, 0x03 and 0x05 with zero give 0x00, 0x01 and
// 0x02, so 0x010305 and black mix to 0x000102.
TEST(TALabel, ColoursMixByAveragingEachByteRoundedDown) {
  struct {
    TColor a, b, mixed;
  } cases[] = {
      {0x000000, 0xFFFFFF, 0x7F7F7F},
      {0x010305, 0x000000, 0x000102},
      {0xF0F0F0, 0x000000, 0x787878},
      {0x123456, 0x123456, 0x123456},
  };
  for (auto& c : cases) EXPECT_EQ(c.mixed, MixColors(c.a, c.b)) << std::hex << c.a << " " << c.b;
  // clBtnFace must match system colour 15, the button face, with anything above the low three
  // bytes masked off.
  EXPECT_EQ(SystemColor(15) & 0xFFFFFF, ResolveColor(clBtnFace));
}

// In the highlight case 0x102030 averaged with white gives 0x87, 0x8F and 0x97 per byte, and the
// shadow halves that to 0x43474B.
TEST(TALabel, LookFollowsBorderBevelAndHighlight) {
  const TColor kOwn = 0x40A080;
  struct {
    const char* name;
    bool border;
    TBevelCut bevel;
    bool ownColor;
    TColor highlight;
    bool opaque;
    TARect bevelRect, faceRect;
    TColor face, topLeft, bottomRight;
  } cases[] = {
      {"plain: transparent, the face is the parent's colour",
       false,
       bvNone,
       false,
       clNone,
       false,
       {0, 0, 30, 20},
       {0, 0, 30, 20},
       0x102030,
       clWhite,
       0x081018},
      {"a colour of its own makes the face opaque",
       false,
       bvNone,
       true,
       clNone,
       true,
       {0, 0, 30, 20},
       {0, 0, 30, 20},
       kOwn,
       clWhite,
       0x205040},
      {"the border takes the outer pixel",
       true,
       bvNone,
       false,
       clNone,
       true,
       {1, 1, 29, 19},
       {1, 1, 29, 19},
       0x102030,
       clWhite,
       0x081018},
      {"raised: light at left and top, shadow at right and bottom",
       true,
       bvRaised,
       false,
       clNone,
       true,
       {1, 1, 29, 19},
       {2, 2, 28, 18},
       0x102030,
       clWhite,
       0x081018},
      {"lowered: the two colours swapped",
       false,
       bvLowered,
       false,
       clNone,
       true,
       {0, 0, 30, 20},
       {1, 1, 29, 19},
       0x102030,
       0x081018,
       clWhite},
      {"a highlight is mixed into the face, and the shadow follows",
       false,
       bvRaised,
       false,
       clWhite,
       true,
       {0, 0, 30, 20},
       {1, 1, 29, 19},
       0x878F97,
       clWhite,
       0x43474B},
  };
  for (auto& c : cases) {
    // A fresh panel and label for each case, so nothing carries over; the panel is only the source
    // of the parent colour 0x102030.
    TAPanel parent;
    parent.color = 0x102030;
    TALabel label;
    label.SetParent(&parent);
    label.SetBounds(0, 0, 30, 20);
    label.SetBorder(c.border);
    label.SetBevel(c.bevel);
    // Only the own-colour case calls SetColor; the rest keep ParentColor set.
    if (c.ownColor) label.SetColor(kOwn);
    label.SetHighlightColor(c.highlight);
    TALabelLook look;
    label.ComputeLook(&look);
    EXPECT_EQ(c.opaque, look.opaque) << c.name;
    EXPECT_EQ(c.border, look.frame) << c.name;
    EXPECT_EQ(c.bevel != bvNone, look.bevel) << c.name;
    EXPECT_EQ(c.bevelRect, look.bevelRect) << c.name;
    EXPECT_EQ(c.faceRect, look.faceRect) << c.name;
    EXPECT_EQ(c.face, look.face) << c.name;
    EXPECT_EQ(MixColors(c.face, clBlack), look.shadow) << c.name;
    // Bevel colours are compared only where a bevel is drawn.
    if (c.bevel != bvNone) {
      EXPECT_EQ(c.topLeft, look.bevelTopLeft) << c.name;
      EXPECT_EQ(c.bottomRight, look.bevelBottomRight) << c.name;
    }
  }
}

TEST(TALabel, CaptionBreaksAtBarsIsCentredAndShifts) {
  struct {
    const char* caption;
    const char* text;
    int32_t lines;
  } cases[] = {
      {"Close", "Close", 1},
      {"Two|lines", "Two\nlines", 2},
      {"|a", "\na", 2},
      {"a|b|c", "a\nb\nc", 3},
  };
  for (auto& c : cases) {
    TALabel label;
    // No parent here: only the text and its place are checked.
    label.SetBounds(0, 0, 200, 100);
    label.SetCaption(c.caption);
    TALabelLook plain;
    label.ComputeLook(&plain);
    EXPECT_EQ(c.text, Str(plain.text.View()));
    EXPECT_EQ(c.caption, Str(label.Caption.View())) << "the caption itself keeps its bars";
    int32_t w = plain.textRect.Width(), h = plain.textRect.Height();
    EXPECT_EQ((200 - w) / 2, plain.textRect.left) << c.caption;
    EXPECT_EQ((100 - h) / 2, plain.textRect.top) << c.caption;
    // One line's height measured at 198, the same width - 2 the label measures at, so the check
    // holds whatever metrics MeasureText uses.
    int32_t line = MeasureText("X", 198, plain.textFormat).Height();
    EXPECT_EQ(c.lines * line, h) << c.caption;

    label.SetShifted(true);
    TALabelLook shifted;
    label.ComputeLook(&shifted);
    // Shifting moves the text one pixel right and down and keeps its size.
    EXPECT_EQ(plain.textRect.left + 1, shifted.textRect.left) << c.caption;
    EXPECT_EQ(plain.textRect.top + 1, shifted.textRect.top) << c.caption;
    EXPECT_EQ(plain.textRect.Width(), shifted.textRect.Width()) << c.caption;
  }
}

}  // namespace
