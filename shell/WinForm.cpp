// Forms as models with an optional window: fonts, placement, docking and scaling.
#include "shell/WinForm.h"

#include <initializer_list>

namespace {

// Limits v to lo..hi; it assumes lo is not above hi.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int32_t SaturateInt32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// v * numerator / denominator, rounded to nearest.
int32_t MulDivRound(int32_t v, int32_t numerator, int32_t denominator) {
  // A zero denominator would divide by zero, so the value comes back unscaled.
  if (denominator == 0) return v;
  int64_t p = static_cast<int64_t>(v) * numerator;
  int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
  // Rounds half away from zero, using the absolute denominator for the half: 7 * 1 / 2 gives (7 +
  // 1) / 2 = 4, and -7 * 1 / 2 gives (-7 - 1) / 2 = -4.
  int64_t q = p >= 0 ? (p + half) / denominator : (p - half) / denominator;
  // The 64-bit quotient can pass the 32-bit range when numerator is large, so it is clamped rather
  // than wrapped.
  return SaturateInt32(q);
}

namespace {

// The size between two edges; none where they have crossed (a window minimized to nothing).
int32_t Room(int32_t from, int32_t to) { return to > from ? to - from : 0; }

// How far a docked control stands from its side: the order in which controls dock.
int32_t DockDistance(const aDockControl& d, int32_t side) {
  // Top and left controls sort by rising top or left, and bottom and right ones by falling top or
  // left through the negation. Two bottom docks at top 300 and 400 get -300 and -400, so the one
  // at 400, nearer the bottom, comes first.
  switch (side) {
    case kAlignTop:
      return d.top;
    case kAlignBottom:
      return -d.top;
    case kAlignLeft:
      return d.left;
    case kAlignRight:
      return -d.left;
  }
  // Client and none-aligned controls have no side and all get 0.
  return 0;
}

}  // namespace

// --- fonts -----------------------------------------------------------------------------------

bool ParseFontText(aStrd text, const aFormFont& base, aFormFont* out) {
  // Only the face comes from base: size, character set and style restart at their defaults, and
  // *out gets this before any reading, so a false result still leaves it filled.
  aFormFont f = base;
  f.size = 8;
  f.charset = 1;
  f.bold = false;
  f.italic = false;
  *out = f;
  aScanString scan(text);
  if (scan.Peek() == '"') {
    // The closing quote must be there: a face cut short is no face at all.
    bool closed = false;
    // Looks for the closing quote before reading the face, skipping doubled quotes. In "a""b" the
    // quotes at 2 and 3 are one pair, and the quote at 5 closes.
    for (int32_t i = 1; i < text.length; i++) {
      if (text.data[i] != '"') continue;
      if (i + 1 < text.length && text.data[i + 1] == '"') {
        i++;
        continue;
      }
      closed = true;
      break;
    }
    if (!closed) return false;
    aStrd face = scan.ReadQuoted(aStrd());
    // An empty quoted face ("") keeps the face of base.
    if (!face.IsEmpty()) f.face.Assign(face);
  }
  // Everything after the face hangs on a comma, so a text without one keeps the defaults.
  if (scan.AcceptChar(',')) {
    scan.SkipSpaces();
    f.size = Clamp(scan.ReadInt(8), 4, 100);
    scan.SkipSpaces();
    if (scan.AcceptChar(',')) {
      scan.SkipSpaces();
      bool style = true;
      if (scan.AcceptKeyword("ch")) {
        // Charset is optional; the style words then need a further comma, and without "ch" they
        // follow the second comma directly.
        f.charset = Clamp(scan.ReadInt(1), 0, 255);
        scan.SkipSpaces();
        style = scan.AcceptChar(',');
      }
      // Takes style words until one is neither "bold" nor "italic"; that word and the rest are
      // ignored.
      while (style) {
        scan.SkipSpaces();
        if (scan.AcceptKeyword("bold")) {
          f.bold = true;
        } else if (scan.AcceptKeyword("italic")) {
          f.italic = true;
        } else {
          break;
        }
      }
    }
  }
  *out = f;
  return true;
}

// --- the form --------------------------------------------------------------------------------

aWinForm::aWinForm(aStrd name_, aStrd caption_, const aFormRect& rect_, int32_t border_)
    : name(40, 40),
      caption(40, 40),
      rect(rect_),
      border(border_),
      components(8),
      docks(8),
      kept(8) {
  name.Assign(name_);
  caption.Assign(caption_);
}

aWinForm::aWinForm(aStrd name_, aStrd caption_, const aFormDesign& design)
    : aWinForm(name_, caption_, design.rect, design.border) {
  minimizeButton = design.minimizeButton;
  maximizeButton = design.maximizeButton;
  font = design.font;
}

aWinForm::~aWinForm() {
  // The derived form is gone by now: the messages that destroying the window sends must not
  // reach its handlers.
  onWindowMessage = nullptr;
  onShow = nullptr;
  onResize = nullptr;
  // Also frees a font made while the form had no window.
  if (window || fontHandle) FormWindowDestroy(window, fontHandle);
  // The kept copies are freed last, because the names and texts of components and docks are views
  // into them.
  for (int32_t i = 0; i < kept.Count(); i++) delete[] kept[i];
}

aStrd aWinForm::Keep(aStrd text) {
  char* copy = text.NewCString();
  // When the copy cannot be made, the component gets an empty text rather than a view of the
  // caller's storage.
  if (!copy) return aStrd();
  kept.Append(copy);
  return aStrd(copy, text.length);
}

bool aWinForm::CreateFormWindow(int32_t kind) {
  // The window is made once; later calls neither replace it nor change its kind, but the font is
  // remade every time, with or without a window.
  if (!window && kind != kFormNoWindow) {
    windowKind = kind;
    window = FormWindowCreate(*this, kind);
  }
  fontHandle = FormWindowSetFont(window, font, fontHandle);
  return window != nullptr;
}

int32_t aWinForm::AddComponent(const aFormComponent& component) {
  aFormComponent c = component;
  c.name = Keep(component.name);
  c.text = Keep(component.text);
  c.hint = Keep(component.hint);
  int32_t index = components.Append(c);
  // onComponentAdded runs only for an appended component, so aForm never sees an index of -1.
  if (index >= 0 && onComponentAdded) onComponentAdded(onComponentAddedData, index);
  return index;
}

int32_t aWinForm::AddDock(const aDockControl& dock) {
  aDockControl d = dock;
  d.name = Keep(dock.name);
  return docks.Append(d);
}

int32_t aWinForm::ClientWidth(int32_t parent) const {
  // Dock 200 wide with inset 4 gives 192.
  if (parent >= 0 && parent < docks.Count()) return docks[parent].width - 2 * docks[parent].inset;
  int32_t width, height;
  // Only a top-level window gives its client size; a message-only one and a minimized one use the
  // model's size less the frame.
  if (TopLevel() && FormWindowClientSize(window, &width, &height)) return width;
  return rect.Width() - 2 * clientInset;
}

int32_t aWinForm::ClientHeight(int32_t parent) const {
  if (parent >= 0 && parent < docks.Count()) return docks[parent].height - 2 * docks[parent].inset;
  int32_t width, height;
  if (TopLevel() && FormWindowClientSize(window, &width, &height)) return height;
  return rect.Height() - 2 * clientInset - captionHeight;
}

void aWinForm::DockedTo(int32_t parent, int32_t side, tArray<int32_t>* out, bool newFirst) const {
  for (int32_t i = 0; i < docks.Count(); i++) {
    const aDockControl& d = docks[i];
    if (d.parent != parent || d.align != side) continue;
    // Insertion sort by distance, so equal distances keep index order unless newFirst. Top docks
    // 0, 1 and 2 at tops 0, 30 and 0 give 0, 2, 1, or 2, 0, 1 with newFirst.
    int32_t at = 0;
    int32_t distance = DockDistance(d, side);
    while (at < out->Count()) {
      int32_t taken = DockDistance(docks[(*out)[at]], side);
      if (taken > distance || (newFirst && taken == distance)) break;
      at++;
    }
    out->Insert(at, &i, 1);
  }
}

void aWinForm::Realign(int32_t parent) {
  // While suspended nothing moves; ResumeAlign places the docks again.
  if (alignSuspended > 0) return;
  // Counts nested calls, since Realign recurses into docked parents, so onLayout fires only once
  // the outermost call ends.
  aligning++;
  int32_t inset = parent >= 0 && parent < docks.Count() ? docks[parent].inset : 0;
  int32_t left = inset, top = inset;
  // The free box lies in the parent's own coordinates inside its inset: a dock 200 by 100 with
  // inset 4 gives left 4, right 196, top 4 and bottom 96.
  int32_t right = inset + ClientWidth(parent), bottom = inset + ClientHeight(parent);
  // Top and bottom controls take the full width first; left and right ones then share only the
  // height left between them.
  for (int32_t side : {kAlignTop, kAlignBottom, kAlignLeft, kAlignRight}) {
    tArray<int32_t> order;
    DockedTo(parent, side, &order);
    for (int32_t k = 0; k < order.Count(); k++) {
      aDockControl& d = docks[order[k]];
      switch (side) {
        case kAlignTop:
          d.left = left, d.top = top, d.width = Room(left, right);
          // Each control keeps its own height; the next one starts below it. A top dock 20 high
          // moves the next top from 0 to 20.
          top += d.height;
          break;
        case kAlignBottom:
          d.left = left, d.top = bottom - d.height, d.width = Room(left, right);
          bottom -= d.height;
          break;
        case kAlignLeft:
          d.left = left, d.top = top, d.height = Room(top, bottom);
          left += d.width;
          break;
        case kAlignRight:
          d.left = right - d.width, d.top = top, d.height = Room(top, bottom);
          right -= d.width;
          break;
      }
    }
  }
  for (int32_t i = 0; i < docks.Count(); i++) {
    aDockControl& d = docks[i];
    if (d.parent != parent || d.align != kAlignClient) continue;
    // Every client control gets the same rest rectangle, so two of them overlap.
    d.left = left, d.top = top, d.width = Room(left, right), d.height = Room(top, bottom);
  }
  // Docked parents inside this one place their own controls again.
  for (int32_t i = 0; i < docks.Count(); i++)
    if (docks[i].parent == parent && docks[i].align != kAlignNone) Realign(i);
  // A handler may move windows from the docks, so it runs only after every nested parent is
  // placed.
  if (--aligning == 0 && onLayout) onLayout(onLayoutData, this);
}

void aWinForm::ResumeAlign(int32_t parent) {
  // The count never drops below zero; if suspends remain, Realign still returns at once.
  if (alignSuspended > 0) alignSuspended--;
  Realign(parent);
}

void aWinForm::Show() {
  // onShow runs on each change from hidden to shown, before the window appears.
  if (visible) return;
  visible = true;
  if (onShow) onShow(onShowData, this);
  if (TopLevel()) FormWindowShow(window, true);
}

void aWinForm::Hide() {
  visible = false;
  if (TopLevel()) FormWindowShow(window, false);
}

void aWinForm::SetCaption(aStrd text) {
  caption.Assign(text);
  // A message-only window gets the caption too, not only a top-level one.
  if (window) FormWindowSetText(window, caption.View());
}

aFormRect aWinForm::NormalRect() const {
  aFormRect r = rect;
  int32_t state;
  // When reading the placement fails, the model's rectangle stands.
  if (TopLevel()) FormWindowGetPlacement(window, &r, &state);
  return r;
}

void aWinForm::SetNormalRect(const aFormRect& r) {
  rect = r;
  // State and visibility are written with the rectangle, so a hidden form stays hidden.
  if (TopLevel()) FormWindowSetPlacement(window, rect, windowState, visible);
  // A new size changes the client area, so the form's docks are placed again.
  Realign(-1);
}

int32_t aWinForm::WindowState() const {
  aFormRect r;
  int32_t state = windowState;
  if (TopLevel()) FormWindowGetPlacement(window, &r, &state);
  return state;
}

void aWinForm::SetWindowState(int32_t state) {
  windowState = state;
  // No Realign here: a top-level window reports the change through WindowChanged.
  if (TopLevel()) FormWindowSetPlacement(window, rect, windowState, visible);
}

void aWinForm::SetFont(const aFormFont& f) {
  font = f;
  // FormWindowSetFont gives back the old handle when none is made, so fontHandle always holds a
  // live font or null.
  fontHandle = FormWindowSetFont(window, font, fontHandle);
}

void aWinForm::ScaleDocks(int32_t first, int32_t numerator, int32_t denominator) {
  // Zero, negative or 1:1 ratios change nothing.
  if (numerator <= 0 || denominator <= 0 || numerator == denominator) return;
  for (int32_t i = first < 0 ? 0 : first; i < docks.Count(); i++) {
    aDockControl& d = docks[i];
    // At 3/2 a width of 101 becomes 151.5, rounded to 152.
    d.left = MulDivRound(d.left, numerator, denominator);
    d.top = MulDivRound(d.top, numerator, denominator);
    d.width = MulDivRound(d.width, numerator, denominator);
    d.height = MulDivRound(d.height, numerator, denominator);
  }
}

void aWinForm::ScaleBy(int32_t numerator, int32_t denominator) {
  if (numerator <= 0 || denominator <= 0 || numerator == denominator) return;
  // Left and top stay, and only the size scales: 640 wide at 4/3 becomes 853.
  rect.right = rect.left + MulDivRound(rect.Width(), numerator, denominator);
  rect.bottom = rect.top + MulDivRound(rect.Height(), numerator, denominator);
  // Realign then recomputes the sizes along each docked side, so a top dock keeps only its scaled
  // height.
  ScaleDocks(0, numerator, denominator);
  if (TopLevel()) FormWindowSetPlacement(window, rect, windowState, visible);
  Realign(-1);
}

void aWinForm::WindowChanged() {
  // The window's placement is read back into the model first, so the docks fit the new client area
  // before onResize runs.
  if (TopLevel()) FormWindowGetPlacement(window, &rect, &windowState);
  Realign(-1);
  if (onResize) onResize(onResizeData, this);
}
