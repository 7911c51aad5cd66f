#pragma once
// The form a form framework would give, on a plain window: a named form with a placement, a
// window state, a caption, a font, components, docked controls and, when one can be made, a
// window. Without a display no top-level window exists; the form is then the same object without
// one, and every rule (placement, docking, scale, font) runs on its model alone, which is what
// tests reach. The form's shell citizenship (settings, texts, "Scale", "Font") is aForm's
// (shell/Form.h).
//
// Main thread only. Window handles are void* here so that the rules also build natively.

#include <cstdint>

#include "foundation/Array.h"
#include "foundation/Strings.h"

class aForm;
class aWinForm;

struct aFormRect {
  int32_t left, top, right, bottom;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// A font as forms use it: face, size in points, character set and style.
struct aFormFont {
  tString<20> face;
  int32_t size = 8;
  int32_t charset = 1;  // the system's default character set
  bool bold = false;
  bool italic = false;
  bool Equals(const aFormFont& o) const {
    return face.View().Equals(o.face.View()) && size == o.size && charset == o.charset &&
           bold == o.bold && italic == o.italic;
  }
};

// Reads a "Font" setting over base: '"face",size,chCHARSET,Bold Italic', every part after the face
// optional. A doubled quote inside the face stands for one quote; a text that does not begin with
// a quote leaves the face of base; size is limited to 4..100 (default 8), the character set to
// 0..255 (default 1); the style words are any case, with blanks between. Reading stops at the
// first part that is none of these, and what follows keeps its default. A face whose closing
// quote is missing is no face at all: false, *out being base with size 8, character set 1 and no
// style.
bool ParseFontText(aStrd text, const aFormFont& base, aFormFont* out);

enum {
  kWindowStateNormal = 0,
  kWindowStateMinimized = 1,
  kWindowStateMaximized = 2,
};

enum {
  kBorderSizeable = 0,  // only a sizeable form takes a saved size
  kBorderSingle = 1,
  kBorderDialog = 2,
  kBorderNone = 3,
};

// v saturated to the 32-bit range.
int32_t SaturateInt32(int64_t v);
// v * numerator / denominator rounded to nearest, computed in 64 bits and saturated; v when
// denominator is 0.
int32_t MulDivRound(int32_t v, int32_t numerator, int32_t denominator);

// What a form's window is made as.
enum {
  kFormNoWindow = 0,     // a model only (tests, and forms that never need one)
  kFormTopLevel = 1,     // a top-level window when a display exists, else none
  kFormMessageOnly = 2,  // a hidden window that needs no display (the main form)
};

// Sides of docked controls and splitters; also the side codes stored for splitters.
enum {
  kAlignNone = 0,
  kAlignLeft = 1,
  kAlignTop = 2,
  kAlignRight = 3,
  kAlignBottom = 4,
  kAlignClient = 5,
};

typedef void (*aFormTextSetter)(void* object, aStrd text);
// A graphic control's key handler: true when it took the key. shift: kShift... bits.
typedef bool (*aFormKeyHandler)(void* object, int32_t key, int32_t shift);
typedef void (*aFormEvent)(void* userData, aWinForm* form);

enum { kShiftShift = 1, kShiftAlt = 2, kShiftCtrl = 4 };

enum {
  kComponentControl = 0,     // caption and hint
  kComponentMenuItem = 1,    // caption and hint
  kComponentFileDialog = 2,  // one text property
};

// One component of a form, as its owner registers it. Texts beginning with "#" are keys
// ("#key;default") translated by aForm; setText and setHint put a text on the object (null where
// the component has no such text). A component with a layout takes part in docking; a splitter
// is a component whose layout has splitter set; a graphic control is one with onKey.
struct aFormComponent {
  int32_t kind = kComponentControl;
  aStrd name;  // kept by the form
  void* object = nullptr;
  aStrd text;  // design texts, kept by the form
  aStrd hint;
  aFormTextSetter setText = nullptr;
  aFormTextSetter setHint = nullptr;
  aFormKeyHandler onKey = nullptr;
  int32_t layout = -1;  // index into aWinForm::docks, or -1
};

// A control that docks inside a parent's client area. parent -1 is the form's client area. Its
// place is relative to its parent's outline.
struct aDockControl {
  int32_t parent = -1;
  int32_t align = kAlignNone;
  int32_t left = 0, top = 0, width = 0, height = 0;
  int32_t inset = 0;  // a border on each side, inside which its own controls dock
  bool splitter = false;
  aStrd name;  // kept by the form; a splitter's stored value is named after it
};

// What a form is designed with. The form's aForm reads all of it when it is made (the font
// becomes the template of the first form, the buttons decide how a saved state is restored), so
// it is given to the form's constructor rather than set afterwards.
struct aFormDesign {
  // Not an aggregate, so that a braced rectangle still means the rectangle constructor.
  explicit aFormDesign(const aFormRect& rect_) : rect(rect_) {}
  aFormRect rect;  // the design placement in screen pixels
  int32_t border = kBorderSizeable;
  bool minimizeButton = true;
  bool maximizeButton = true;
  aFormFont font;
};

// The form a framework would give. Copying is refused: aForm and windows point at it.
class aWinForm {
 public:
  // name: the component name, also the form's registry sub-key ("LogForm"); caption may be a
  // "#" text. rect: the design placement in screen pixels.
  aWinForm(aStrd name, aStrd caption, const aFormRect& rect, int32_t border = kBorderSizeable);
  aWinForm(aStrd name, aStrd caption, const aFormDesign& design);
  virtual ~aWinForm();  // destroys the window, if any

  // Makes the window (kFormTopLevel or kFormMessageOnly), hidden; true when one exists after.
  // Without a display a top-level window is not made and the form stays a model.
  bool CreateFormWindow(int32_t kind);
  void* Window() const { return window; }
  int32_t WindowKind() const { return window ? windowKind : kFormNoWindow; }

  // Adds a component; returns its index. Its names and texts are copied. Components may be added
  // before or after the form's aForm is made; those added after are registered as they come.
  int32_t AddComponent(const aFormComponent& component);
  // Adds a docked control; returns its index for aFormComponent::layout and aDockControl::parent.
  int32_t AddDock(const aDockControl& dock);
  // Places the docked controls of a parent (-1: the form) in the usual order: top, bottom, left
  // and right controls against their sides in their order of distance from that side, then client
  // controls over the rest; none-aligned controls stay. A size the rest cannot give is 0. Then
  // onLayout, once the outermost call is done.
  void Realign(int32_t parent);
  // The controls of parent docked to side, nearest to it first, into out. A control whose
  // distance equals one already taken goes after it, or with newFirst before it.
  void DockedTo(int32_t parent, int32_t side, tArray<int32_t>* out, bool newFirst = false) const;
  void SuspendAlign() { alignSuspended++; }
  void ResumeAlign(int32_t parent);
  // A parent's client size: for -1 the window's client area, or without a window the normal
  // rectangle less the frame; else the dock's width or height less its inset on both sides.
  int32_t ClientWidth(int32_t parent) const;
  int32_t ClientHeight(int32_t parent) const;

  // Shows the form (the first call runs OnShow), or hides it. Without a window only the model
  // changes; OnShow runs all the same.
  void Show();
  void Hide();
  bool Visible() const { return visible; }

  void SetCaption(aStrd text);
  aStrd Caption() const { return caption.View(); }

  // The normal (restored) rectangle, the window state and the font; set on the window too.
  aFormRect NormalRect() const;
  void SetNormalRect(const aFormRect& rect);
  int32_t WindowState() const;
  void SetWindowState(int32_t state);
  // The font is made for the system also without a window (null where there is none), so that
  // controls drawn by the program can take it; the window and its child windows get it.
  void SetFont(const aFormFont& f);
  void* FontHandle() const { return fontHandle; }
  // Scales the form's size and its docked controls by numerator/denominator, rounded to nearest,
  // and docks them again; the font and the insets stay. Windows placed from docks follow through
  // onLayout.
  void ScaleBy(int32_t numerator, int32_t denominator);
  // Scales the docks from index first on (docks added after the form was scaled).
  void ScaleDocks(int32_t first, int32_t numerator, int32_t denominator);

  aString name;
  aString caption;
  aFormRect rect;  // the normal rectangle as last set or read from the window
  int32_t border;
  bool minimizeButton = true;
  bool maximizeButton = true;
  int32_t windowState = kWindowStateNormal;
  bool visible = false;
  aFormFont font;
  // The frame without a window: client width = width - 2 * inset, height likewise less the
  // caption.
  int32_t clientInset = 0;
  int32_t captionHeight = 0;
  tArray<aFormComponent> components;
  tArray<aDockControl> docks;

  // The events aForm chains to; each keeps the previous handler for itself.
  aFormEvent onShow = nullptr;
  void* onShowData = nullptr;
  aFormEvent onResize = nullptr;
  void* onResizeData = nullptr;
  // After the docks were placed: the owner moves what it draws from them.
  aFormEvent onLayout = nullptr;
  void* onLayoutData = nullptr;

  // Called after AddComponent with the new component's index (aForm registers its texts).
  typedef void (*aComponentEvent)(void* userData, int32_t index);
  aComponentEvent onComponentAdded = nullptr;
  void* onComponentAddedData = nullptr;

  // Set by aForm: the helper that serves this form.
  aForm* formState = nullptr;

  // A handler of the window's messages before the form's own (a derived form's controls and
  // timers); true when it handled one, *result then being the answer.
  typedef bool (*aWindowHandler)(void* userData, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam, intptr_t* result);
  aWindowHandler onWindowMessage = nullptr;
  void* onWindowMessageData = nullptr;

  // Called by the window procedure: the window moved, resized or changed state.
  void WindowChanged();

 private:
  aWinForm(const aWinForm&) = delete;
  aWinForm& operator=(const aWinForm&) = delete;
  aStrd Keep(aStrd text);
  // Only a top-level window has a placement of its own; a message-only one keeps the model's.
  bool TopLevel() const { return window && windowKind == kFormTopLevel; }

  void* window = nullptr;
  int32_t windowKind = kFormNoWindow;
  void* fontHandle = nullptr;
  int32_t alignSuspended = 0;
  int32_t aligning = 0;  // Realign calls running
  tArray<char*> kept;
};

// The screen's size in pixels (0 when unknown: then nothing is moved onto it); platform.
void ScreenSize(int32_t* width, int32_t* height);
// The current shift state (kShift... bits); platform.
int32_t KeyShiftState();

// The window calls behind aWinForm, one per job; WinForm_win.cpp makes them for real, natively
// there are no windows.
void* FormWindowCreate(aWinForm& form, int32_t kind);
void FormWindowDestroy(void* window, void* font);
void FormWindowShow(void* window, bool show);
void FormWindowSetText(void* window, aStrd text);
void FormWindowSetPlacement(void* window, const aFormRect& rect, int32_t state, bool visible);
bool FormWindowGetPlacement(void* window, aFormRect* rect, int32_t* state);
// The window's client size; false when it has none to give (minimized, or no window).
bool FormWindowClientSize(void* window, int32_t* width, int32_t* height);
// Makes the font, gives it to the window and its children (window may be null) and frees
// oldFont; the new handle, or oldFont when none could be made.
void* FormWindowSetFont(void* window, const aFormFont& font, void* oldFont);
