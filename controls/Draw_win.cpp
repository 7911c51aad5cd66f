// Drawing on a Win32 device context with GDI.

#include <windows.h>

#include "controls/Draw.h"

namespace {

// Only the low two bits pick the alignment: kTextLeft, and a value of 3, add no flag and fall back
// to DrawText's left alignment. The other two bits map one for one.
UINT Format(uint32_t format) {
  UINT f = 0;
  if ((format & 3) == kTextCenter) f |= DT_CENTER;
  if ((format & 3) == kTextRight) f |= DT_RIGHT;
  if (format & kTextWordBreak) f |= DT_WORDBREAK;
  if (format & kTextNoPrefix) f |= DT_NOPREFIX;
  return f;
}

// Text drawing takes a NUL-free count of bytes: longer texts are drawn in their first 32 KiB.
int Count(aStrd text) { return text.length > 32767 ? 32767 : text.length; }

}  // namespace

// Made on the first call; every later call returns the same handle, and nothing here deletes it.
void* ControlFont() {
  static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
  return font;
}

// A null context or an empty or inverted rectangle draws nothing; the brush lives only for this
// one fill.
void FillColor(aDrawContext dc, TARect r, TColor color) {
  if (!dc || r.Width() <= 0 || r.Height() <= 0) return;
  HBRUSH brush = CreateSolidBrush(ResolveColor(color));
  RECT rect = {r.left, r.top, r.right, r.bottom};
  FillRect(static_cast<HDC>(dc), &rect, brush);
  DeleteObject(brush);
}

// DT_CALCRECT grows {0,0,width,0} to fit the text, so only right and bottom carry the size; a
// memory context that can't be made gives an empty size.
TARect MeasureText(aStrd text, int32_t width, uint32_t format, void* font) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return TARect{0, 0, 0, 0};
  HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(font ? font : ControlFont()));
  RECT r = {0, 0, width, 0};
  DrawTextA(dc, text.data ? text.data : "", Count(text), &r, Format(format) | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteDC(dc);
  return TARect{0, 0, r.right, r.bottom};
}

// The font, background mode and text colour are each put back afterwards, leaving the caller's
// context as it was.
void DrawTextIn(aDrawContext dc, aStrd text, TARect r, uint32_t format, TColor color, void* font) {
  if (!dc) return;
  HDC hdc = static_cast<HDC>(dc);
  HGDIOBJ old = SelectObject(hdc, static_cast<HFONT>(font ? font : ControlFont()));
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(hdc, ResolveColor(color));
  RECT rect = {r.left, r.top, r.right, r.bottom};
  DrawTextA(hdc, text.data ? text.data : "", Count(text), &rect, Format(format));
  SetTextColor(hdc, oldColor);
  SetBkMode(hdc, oldMode);
  SelectObject(hdc, old);
}
