#pragma once
// TALabel: a painted label without a window of its own (its parent paints it): border, bevel,
// an opaque face and a caption whose "|" are line breaks.

#include "controls/Control.h"

// What a label paints, worked out from its fields without drawing, so it can be checked.
struct TALabelLook {
  TColor face, shadow, light;  // resolved colours
  bool frame;                  // the black 1-pixel frame on the outer edge
  TARect bevelRect;            // the bevel's ring lies on this rectangle's edge
  TColor bevelTopLeft, bevelBottomRight;
  bool bevel;
  bool opaque;
  TARect faceRect;
  aString text;     // the caption with its "|" turned into line breaks
  TARect textRect;  // where the text is drawn, shift included
  uint32_t textFormat;
  bool grayed;  // drawn twice: highlight 1 pixel right and down, then shadow at textRect
  TColor textColor;
};

class TALabel : public TAControl {
 public:
  // 25 x 25, no bevel, no border, centred, margin -1, the parent's colour, no highlight.
  TALabel();

  TBevelCut Bevel;
  bool Border;
  bool Shifted;
  bool Grayed;
  TAlignment Alignment;
  int32_t Margin;         // -1: the text is centred; otherwise its distance from the aligned side
  TColor HighlightColor;  // clNone for none
  bool ParentColor;       // the colour is the parent's
  aString Caption;

  // Setters repaint the control.
  void SetBevel(TBevelCut value);
  void SetBorder(bool value);
  void SetShifted(bool value);
  void SetGrayed(bool value);
  void SetAlignment(TAlignment value);
  void SetHighlightColor(TColor value);
  void SetColor(TColor value);  // no longer the parent's
  void SetCaption(aStrd text);

  // The colour the face starts from: the parent's while ParentColor is set.
  TColor OwnColor() const;
  // An opaque face is painted with a Border, a Bevel, a colour of its own or a highlight.
  bool Opaque() const;
  void ComputeLook(TALabelLook* look) const;

  bool IsGraphic() const override { return true; }
  void Paint(aDrawContext dc) override;
};
