// The painted label: its look worked out from its fields, then drawn.

#include "controls/Label.h"

#include "controls/Draw.h"

// ParentColor starts true, so the face follows the parent's colour until SetColor is called.
TALabel::TALabel()
    : Bevel(bvNone),
      Border(false),
      Shifted(false),
      Grayed(false),
      Alignment(taCenter),
      Margin(-1),
      HighlightColor(clNone),
      ParentColor(true),
      Caption(20, 20) {
  width = 25;
  height = 25;
}

// Each flag setter returns early on an unchanged value, so it asks for no repaint; SetColor and
// SetCaption always repaint.
void TALabel::SetBevel(TBevelCut value) {
  if (value == Bevel) return;
  Bevel = value;
  Invalidate();
}

void TALabel::SetBorder(bool value) {
  if (value == Border) return;
  Border = value;
  Invalidate();
}

void TALabel::SetShifted(bool value) {
  if (value == Shifted) return;
  Shifted = value;
  Invalidate();
}

void TALabel::SetGrayed(bool value) {
  if (value == Grayed) return;
  Grayed = value;
  Invalidate();
}

void TALabel::SetAlignment(TAlignment value) {
  if (value == Alignment) return;
  Alignment = value;
  Invalidate();
}

void TALabel::SetHighlightColor(TColor value) {
  if (value == HighlightColor) return;
  HighlightColor = value;
  Invalidate();
}

// Any colour, even the parent's own, clears ParentColor and so makes the face opaque.
void TALabel::SetColor(TColor value) {
  color = value;
  ParentColor = false;
  Invalidate();
}

void TALabel::SetCaption(aStrd text) {
  Caption.Assign(text);
  Invalidate();
}

// Without a parent the label's own color is used even while ParentColor is set.
TColor TALabel::OwnColor() const { return ParentColor && parent ? parent->color : color; }

bool TALabel::Opaque() const {
  return Border || Bevel != bvNone || !ParentColor || HighlightColor != clNone;
}

// The rectangles nest in drawing order: the border on the outer pixel, the bevel ring on the edge
// of what is left, the face inside both; 30 by 20 with Border and a bevel gives faceRect
// {2,2,28,18}.
void TALabel::ComputeLook(TALabelLook* look) const {
  look->face = ResolveColor(OwnColor());
  // The highlight is mixed in first, so the shadow, the face mixed with black, follows it: a face
  // of 0x102030 gives a shadow of 0x081018.
  if (HighlightColor != clNone) look->face = MixColors(look->face, HighlightColor);
  look->shadow = MixColors(look->face, clBlack);
  look->light = clWhite;

  TARect r = {0, 0, width, height};
  look->frame = Border;
  if (Border) r = TARect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  look->bevel = Bevel != bvNone;
  look->bevelRect = r;
  look->bevelTopLeft = Bevel == bvLowered ? look->shadow : look->light;
  look->bevelBottomRight = Bevel == bvLowered ? look->light : look->shadow;
  if (look->bevel) r = TARect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  look->opaque = Opaque();
  look->faceRect = r;

  // A copy is edited, so Caption keeps its bars.
  look->text.Assign(Caption.View());
  for (int32_t i = 0; i < look->text.length; ++i)
    if (look->text.data[i] == '|') look->text.data[i] = '\n';
  uint32_t align = Alignment == taLeftJustify    ? kTextLeft
                   : Alignment == taRightJustify ? kTextRight
                                                 : kTextCenter;
  look->textFormat = align | kTextWordBreak | kTextNoPrefix;
  // Wrapped two pixels short of the label's width; the text rectangle takes the measured size.
  TARect size = MeasureText(look->text.View(), width - 2, look->textFormat, font);
  int32_t w = size.Width(), h = size.Height();
  // Centred unless a Margin of 0 or more is set on a left or right alignment: at width 200, text
  // 30 wide starts at 85, and Margin 4 with right alignment puts it at 200 - 4 - 30 = 166.
  int32_t x = (width - w) / 2;
  if (Margin >= 0 && Alignment == taLeftJustify) x = Margin;
  if (Margin >= 0 && Alignment == taRightJustify) x = width - Margin - w;
  int32_t y = (height - h) / 2;
  if (Shifted) {
    ++x;
    ++y;
  }
  look->textRect = TARect{x, y, x + w, y + h};
  look->grayed = Grayed;
  look->textColor = fontColor;
}

void TALabel::Paint(aDrawContext dc) {
  TALabelLook look;
  ComputeLook(&look);
  if (look.frame) {
    TARect outer = {0, 0, width, height};
    Frame3D(dc, &outer, clBlack, clBlack, 1);
  }
  TARect r = look.bevelRect;
  if (look.bevel) Frame3D(dc, &r, look.bevelTopLeft, look.bevelBottomRight, 1);
  if (look.opaque) FillColor(dc, look.faceRect, look.face);
  // An empty caption stops after the face, with no text drawn.
  if (look.text.length == 0) return;
  // Grayed text ignores textColor and is embossed: a highlight copy one pixel right and down, then
  // the shadow copy over it.
  if (look.grayed) {
    TARect lit = {look.textRect.left + 1, look.textRect.top + 1, look.textRect.right + 1,
                  look.textRect.bottom + 1};
    DrawTextIn(dc, look.text.View(), lit, look.textFormat, clBtnHighlight, font);
    DrawTextIn(dc, look.text.View(), look.textRect, look.textFormat, clBtnShadow, font);
  } else {
    DrawTextIn(dc, look.text.View(), look.textRect, look.textFormat, look.textColor, font);
  }
}
