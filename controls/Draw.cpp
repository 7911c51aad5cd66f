// 3D frames made of filled lines, the same on every platform.

#include "controls/Draw.h"

// Each pass paints one ring and shrinks *r by a pixel on every side, stopping early once *r is
// empty: width 2 on {0,0,10,10} leaves *r as {2,2,8,8}.
void Frame3D(aDrawContext dc, TARect* r, TColor topLeft, TColor bottomRight, int32_t width) {
  for (int32_t i = 0; i < width && r->Width() > 0 && r->Height() > 0; ++i) {
    FillColor(dc, TARect{r->left, r->top, r->right - 1, r->top + 1}, topLeft);
    FillColor(dc, TARect{r->left, r->top, r->left + 1, r->bottom - 1}, topLeft);
    FillColor(dc, TARect{r->right - 1, r->top, r->right, r->bottom}, bottomRight);
    FillColor(dc, TARect{r->left, r->bottom - 1, r->right, r->bottom}, bottomRight);
    *r = TARect{r->left + 1, r->top + 1, r->right - 1, r->bottom - 1};
  }
}
