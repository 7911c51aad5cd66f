// The form-state helper: placement rules, texts, scale, font, splitters and keys.
#include "shell/Form.h"

#include "shell/App.h"
#include "shell/Application.h"
#include "shell/Messages.h"

namespace {

// The number of aForm objects alive. When the last one is destroyed, the settings are saved.
int32_t liveForms;
// A copy of the font of the first form that gets an aForm, made once and never freed.
aFormFont* fontTemplate;
// Whether KeyHook is in place. The handler and data it replaced are kept below, and KeyHook calls
// them first.
bool keyHookInstalled;
aApplication::aMessageHandler previousMessageHandler;
void* previousMessageData;

const uint32_t kKeyDown = 0x0100;     // WM_KEYDOWN
const uint32_t kSysKeyDown = 0x0104;  // WM_SYSKEYDOWN

// Left and right splitters size widths; top and bottom ones size heights.
bool Horizontal(int32_t side) { return side == kAlignLeft || side == kAlignRight; }

void ShowHandler(void* userData, aWinForm* form);
void ResizeHandler(void* userData, aWinForm* form);
void ComponentHandler(void* userData, int32_t index) {
  static_cast<aForm*>(userData)->AddedComponent(index);
}

// The deferred listeners of language, scale and font, and the finish list, call these with the
// aForm as userData.
void ApplyTextsHandler(void* userData, void*) { static_cast<aForm*>(userData)->ApplyTexts(); }
void ApplyScaleHandler(void* userData, void*) { static_cast<aForm*>(userData)->ApplyScale(); }
void ApplyFontHandler(void* userData, void*) { static_cast<aForm*>(userData)->ApplyFont(); }
void SaveStateHandler(void* userData, void*) { static_cast<aForm*>(userData)->SaveFormState(); }

// The application-wide key hook: a key the previous handler left goes to the graphic controls
// of the active form.
bool KeyHook(void*, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The handler that was there before goes first, so it keeps priority over the graphic controls.
  if (previousMessageHandler &&
      previousMessageHandler(previousMessageData, message, wParam, lParam))
    return true;
  if (message != kKeyDown && message != kSysKeyDown) return false;
  aWinForm* active = Application().activeForm;
  if (!active || !active->formState) return false;
  // For a key message, wParam is the key code that OfferKey passes to the components.
  return active->formState->OfferKey(static_cast<int32_t>(wParam), KeyShiftState());
}

// Installed once: every form that is shown would otherwise chain another copy, and each copy
// would offer the same key again.
void InstallKeyHook() {
  if (keyHookInstalled) return;
  keyHookInstalled = true;
  aApplication& application = Application();
  previousMessageHandler = application.onMessage;
  previousMessageData = application.onMessageData;
  // The old handler is not lost: KeyHook chains to the saved one. Its own userData is unused.
  application.onMessage = KeyHook;
  application.onMessageData = nullptr;
}

// The text of an aClArray's items from numbers.
aStrd NumbersText(const int32_t* numbers, int32_t count) {
  // For example, {10, 20, 300} gives "10 20 300", returned as a temporary copy.
  aString text(80, 80);
  for (int32_t i = 0; i < count; i++) {
    if (i) text.Append(' ');
    text.Append(IntText(numbers[i], 0));
  }
  return TempCopy(text.View());
}

int32_t ArrayItem(const aClEntry& e, int32_t i) {
  // Zero when the entry has no node or its value is not an aClArray.
  const aClArray* a = e.node ? dynamic_cast<const aClArray*>(e.node->value) : nullptr;
  return a ? a->At(i) : 0;
}

int32_t ArrayCount(const aClEntry& e) {
  const aClArray* a = e.node ? dynamic_cast<const aClArray*>(e.node->value) : nullptr;
  return a ? a->items.length : 0;
}

}  // namespace

// --- placement rules -------------------------------------------------------------------------

aPlacement RestorePlacement(const int32_t p[6], const aWinForm& form, int32_t screenWidth,
                            int32_t screenHeight) {
  // The coordinates are 64-bit, so the shifts below cannot overflow before SaturateInt32 brings
  // them back into range.
  int64_t left = p[0], top = p[1], right, bottom;
  // Only a sizeable form takes the stored right and bottom. Any other form keeps its current width
  // and height at the stored top-left corner.
  if (form.border == kBorderSizeable) {
    right = p[2];
    bottom = p[3];
  } else {
    right = left + form.rect.Width();
    bottom = top + form.rect.Height();
  }
  // Each side is at least 20 pixels.
  if (right - left < 20) right = left + 20;
  if (bottom - top < 20) bottom = top + 20;
  // A form whose left edge lies past screenWidth - 20 is moved back with its width kept. For
  // example, left 2000 on a 1920 screen becomes 1900, and right moves back by 100 as well. A
  // screen size of zero skips this.
  if (screenWidth > 0 && left > screenWidth - 20) {
    int64_t shift = left - (screenWidth - 20);
    left -= shift;
    right -= shift;
  }
  if (screenHeight > 0 && top > screenHeight - 20) {
    int64_t shift = top - (screenHeight - 20);
    top -= shift;
    bottom -= shift;
  }
  // A form whose right edge ends before 20 is moved right until that edge is at 20; the next step
  // does the same for the bottom.
  if (right < 20) {
    int64_t shift = 20 - right;
    left += shift;
    right += shift;
  }
  if (bottom < 20) {
    int64_t shift = 20 - bottom;
    top += shift;
    bottom += shift;
  }
  aPlacement placement;
  placement.rect = {SaturateInt32(left), SaturateInt32(top), SaturateInt32(right),
                    SaturateInt32(bottom)};
  int32_t state = p[4];
  // A state the form has no button for, or no state at all, is shown normal.
  if ((state == kWindowStateMinimized && !form.minimizeButton) ||
      (state == kWindowStateMaximized && !form.maximizeButton) || state < 0 ||
      state > kWindowStateMaximized)
    state = kWindowStateNormal;
  placement.windowState = state;
  return placement;
}

// The size is capped at the client, so the result is at most 100, and a client of zero or less
// counts as 1. For example, size 150 in client 400 gives (15000 + 200) / 400 = 38.
int32_t SplitterPercent(int32_t size, int32_t client) {
  if (client <= 0) client = 1;
  int64_t s = size < client ? size : client;
  return SaturateInt32((s * 100 + client / 2) / client);
}

// --- the form-state helper -------------------------------------------------------------------

aForm::aForm(aWinForm& form_)
    : form(form_),
      previousOnShow(form_.onShow),
      previousOnShowData(form_.onShowData),
      previousOnResize(form_.onResize),
      previousOnResizeData(form_.onResizeData),
      shown(false),
      controls(8),
      splitters(4),
      scale(100),
      bound(true) {
  // App() creates the application object on first use. Its language, scale and font nodes must
  // exist for the listeners added below.
  aClApp& app = App();
  liveForms++;
  form.formState = this;
  form.onShow = ShowHandler;
  form.onShowData = this;
  form.onResize = ResizeHandler;
  form.onResizeData = this;
  form.onComponentAdded = ComponentHandler;
  form.onComponentAddedData = this;
  // The first form made provides the font template.
  if (!fontTemplate) fontTemplate = new aFormFont(form.font);
  aApplication& application = Application();
  // The first form made while no form is main becomes the main form.
  if (!application.mainForm) application.mainForm = &form;

  // At finish the form stores its state. Changes of language, scale or font reach it through these
  // deferred listeners until Unbind removes them.
  aClRoot::Get().finishList.AddLast(SaveStateHandler, this);
  app.language.node->deferredListeners.AddLast(ApplyTextsHandler, this);
  app.scale.node->deferredListeners.AddLast(ApplyScaleHandler, this);
  app.font.node->deferredListeners.AddLast(ApplyFontHandler, this);
  // scale starts at 100, so this scales the form from 100 to the current "Scale".
  ApplyScale();
  ApplyFont();

  // The key is named by the form's name. "Position" holds left, top, right, bottom, window state
  // and visibility, and defaults to the form's current values.
  key = app.AddKey(form.name.View());
  int32_t place[6] = {form.rect.left,   form.rect.top,    form.rect.right,
                      form.rect.bottom, form.windowState, form.visible ? 1 : 0};
  position = aClApp::AddSetting(
      key, "Position", new aClArray(place[0], place[1], place[2], place[3], place[4], place[5]));

  form.Realign(-1);
  // Splitters are found after the layout is aligned, so the controls next to them give current
  // sizes for the default percentages.
  for (int32_t i = 0; i < form.components.Count(); i++) AddSplitter(i);

  // The stored values of this key are read now. RestorePosition applies "Position" only when it
  // has six items.
  KeyLoad(key);
  RestorePosition();

  // The caption is recorded with component -1, which ApplyText sends to SetCaption. An id of zero
  // means nothing was registered, and the caption is skipped.
  int32_t captionId = TransTable().RegisterFormText(form.caption.View());
  if (captionId) controls.Append({kComponentControl, -1, captionId, 0});
  for (int32_t i = 0; i < form.components.Count(); i++) AddTexts(i);
  // The current language's texts are put in place at once.
  ApplyTexts();
}

aForm::~aForm() {
  // SaveFormState also unbinds, so the next Unbind does nothing.
  SaveFormState();
  Unbind();
  // Each handler is restored only while it is still this form's, so a handler set over it later is
  // not overwritten.
  if (form.onShow == ShowHandler && form.onShowData == this) {
    form.onShow = previousOnShow;
    form.onShowData = previousOnShowData;
  }
  if (form.onResize == ResizeHandler && form.onResizeData == this) {
    form.onResize = previousOnResize;
    form.onResizeData = previousOnResizeData;
  }
  if (form.onComponentAdded == ComponentHandler && form.onComponentAddedData == this)
    form.onComponentAdded = nullptr;
  if (form.formState == this) form.formState = nullptr;
  aApplication& application = Application();
  if (application.mainForm == &form) application.mainForm = nullptr;
  if (application.activeForm == &form) application.activeForm = nullptr;
  liveForms--;
  // The last form to go saves the whole tree, if the tree was started.
  if (liveForms == 0 && aClRoot::Get().started) SaveSettings();
}

void aForm::Unbind() {
  // bound, set by the constructor, keeps the listeners from being removed twice.
  if (!bound) return;
  bound = false;
  aClApp& app = App();
  aClRoot::Get().finishList.Remove(SaveStateHandler, this);
  app.language.node->deferredListeners.Remove(ApplyTextsHandler, this);
  app.scale.node->deferredListeners.Remove(ApplyScaleHandler, this);
  app.font.node->deferredListeners.Remove(ApplyFontHandler, this);
}

// The setting goes under this form's key and takes ownership of value.
aClEntry aForm::AddSetting(aStrd name, aClValue* value) {
  return aClApp::AddSetting(key, name, value);
}

aClEntry aForm::AddSetting(aStrd name, aStrd defaultText) {
  return aClApp::AddSetting(key, name, new aClString(defaultText));
}

// Settings added after construction need this call to get their stored values.
void aForm::Load() { KeyLoad(key); }

void aForm::AddTexts(int32_t index) {
  const aFormComponent& c = form.components[index];
  aTransTable& table = TransTable();
  // A component gets an id only for a text or hint it has a setter for. An id of zero means
  // nothing was registered, and a component with neither id is not recorded.
  int32_t textId = c.setText ? table.RegisterFormText(c.text) : 0;
  int32_t hintId = c.setHint ? table.RegisterFormText(c.hint) : 0;
  if (textId || hintId) controls.Append({c.kind, index, textId, hintId});
}

void aForm::AddSplitter(int32_t index) {
  const aFormComponent& c = form.components[index];
  // layout indexes form.docks; a value out of that range means the component is not docked.
  if (c.layout < 0 || c.layout >= form.docks.Count()) return;
  const aDockControl& s = form.docks[c.layout];
  // Only a splitter docked to one of the four sides qualifies. The first sibling under the same
  // parent whose edge meets the splitter on its docked side is chosen. For example, a top splitter
  // at top 100 meets a control with top 40 and height 60.
  if (!s.splitter || s.align < kAlignLeft || s.align > kAlignBottom) return;
  for (int32_t i = 0; i < form.docks.Count(); i++) {
    const aDockControl& d = form.docks[i];
    if (i == c.layout || d.parent != s.parent) continue;
    bool touches = (s.align == kAlignTop && d.top + d.height == s.top) ||
                   (s.align == kAlignBottom && d.top == s.top + s.height) ||
                   (s.align == kAlignLeft && d.left + d.width == s.left) ||
                   (s.align == kAlignRight && d.left == s.left + s.width);
    if (!touches) continue;
    bool across = Horizontal(s.align);
    int32_t percent =
        SplitterPercent(across ? d.width : d.height,
                        across ? form.ClientWidth(s.parent) : form.ClientHeight(s.parent));
    aSplitEntry entry;
    // The setting is named by the splitter's name and holds its side and that control's percent of
    // the parent's client.
    entry.value = aClApp::AddSetting(key, s.name, new aClArray(s.align, percent));
    entry.splitter = c.layout;
    entry.control = i;
    splitters.Append(entry);
    return;
  }
}

// This handles a component added after construction, when the constructor's pass is over. A new
// splitter's stored value is loaded at once and a new text is applied at once. before and entries
// mark where the new item would land.
void aForm::AddedComponent(int32_t index) {
  int32_t before = splitters.Count();
  AddSplitter(index);
  if (splitters.Count() > before) KeyLoad(splitters[before].value);
  int32_t entries = controls.Count();
  AddTexts(index);
  if (controls.Count() > entries) ApplyText(controls[entries]);
}

void aForm::ApplyText(const aCtlEntry& e) {
  // Component -1 stands for the form's caption.
  if (e.component < 0) {
    if (e.textId) form.SetCaption(MessageText(e.textId));
    return;
  }
  const aFormComponent& c = form.components[e.component];
  if (e.textId && c.setText) c.setText(c.object, MessageText(e.textId));
  if (e.hintId && c.setHint) c.setHint(c.object, MessageText(e.hintId));
}

void aForm::ApplyTexts() {
  for (int32_t i = 0; i < controls.Count(); i++) ApplyText(controls[i]);
  if (onLanguage) onLanguage(&form);
}

void aForm::ApplyScale() {
  const aClInt* value = dynamic_cast<const aClInt*>(App().scale.node->value);
  // A missing, non-integer, zero or negative scale, or the one already applied, changes nothing.
  // Otherwise the form is scaled from the current scale to the new one, for example from 100 to
  // 125.
  if (!value || value->value == scale || value->value <= 0) return;
  form.ScaleBy(value->value, scale);
  scale = value->value;
  if (onScale) onScale(&form);
}

void aForm::ApplyFont() {
  aWinForm* main = Application().mainForm;
  // Any form other than the main one takes the main form's font. The main form takes "Font", and
  // falls back to the template when "Font" is empty, begins with '-' or cannot be parsed.
  if (main && main != &form) {
    form.SetFont(main->font);
  } else {
    aStrd text = App().font.Text();
    aFormFont f;
    if (text.IsEmpty() || text.data[0] == '-' || !ParseFontText(text, form.font, &f))
      f = FontTemplate();
    form.SetFont(f);
  }
  if (onFont) onFont(&form);
}

void aForm::RestorePosition() {
  int32_t p[6];
  for (int32_t i = 0; i < 6; i++) p[i] = ArrayItem(position, i);
  // With fewer than six items the form keeps its placement.
  if (ArrayCount(position) < 6) return;
  int32_t width = 0, height = 0;
  // If the screen size stays zero, RestorePlacement applies no screen limits.
  ScreenSize(&width, &height);
  aPlacement placement = RestorePlacement(p, form, width, height);
  form.SetNormalRect(placement.rect);
  form.SetWindowState(placement.windowState);
}

// Moves the docked controls of a parent to side, keeping their shares of the parent.
void aForm::MoveDocked(int32_t parent, int32_t side) {
  // The current side is the alignment of the first docked control of parent that is neither none
  // nor client.
  int32_t current = kAlignNone;
  for (int32_t i = 0; i < form.docks.Count() && current == kAlignNone; i++) {
    const aDockControl& d = form.docks[i];
    if (d.parent == parent && d.align != kAlignNone && d.align != kAlignClient) current = d.align;
  }
  if (current == kAlignNone || current == side) return;
  tArray<int32_t> order;
  form.DockedTo(parent, current, &order, true);
  bool wasAcross = Horizontal(current);
  // Splitters keep their thickness, and every other control is scaled from the old extent to the
  // new one. For example, widths 100 and 300 with a 5-pixel splitter in a client 405 wide have an
  // extent of 400. Moved to the top of a client 205 high, with an extent of 200, they become
  // heights 50 and 150.
  int32_t splitterThickness = 0;
  for (int32_t k = 0; k < order.Count(); k++) {
    const aDockControl& d = form.docks[order[k]];
    if (d.splitter) splitterThickness += wasAcross ? d.width : d.height;
  }
  int32_t clientWidth = form.ClientWidth(parent), clientHeight = form.ClientHeight(parent);
  int32_t oldExtent = (wasAcross ? clientWidth : clientHeight) - splitterThickness;
  // This keeps MulDivRound from dividing by zero.
  if (oldExtent < 1) oldExtent = 1;
  int32_t newExtent = (Horizontal(side) ? clientWidth : clientHeight) - splitterThickness;
  // Alignment is held while the docks are rewritten, then the parent is realigned once.
  form.SuspendAlign();
  // Each control is placed against the space that remains, and that edge moves inward by its
  // thickness.
  int32_t left = 0, top = 0, right = clientWidth, bottom = clientHeight;
  for (int32_t k = 0; k < order.Count(); k++) {
    aDockControl& d = form.docks[order[k]];
    int32_t thickness = wasAcross ? d.width : d.height;
    if (!d.splitter) thickness = MulDivRound(thickness, newExtent, oldExtent);
    switch (side) {
      case kAlignTop:
        d.left = left, d.top = top, d.width = right - left, d.height = thickness;
        top += thickness;
        break;
      case kAlignBottom:
        d.left = left, d.top = bottom - thickness, d.width = right - left, d.height = thickness;
        bottom -= thickness;
        break;
      case kAlignLeft:
        d.left = left, d.top = top, d.width = thickness, d.height = bottom - top;
        left += thickness;
        break;
      case kAlignRight:
        d.left = right - thickness, d.top = top, d.width = thickness, d.height = bottom - top;
        right -= thickness;
        break;
    }
    d.align = side;
  }
  form.ResumeAlign(parent);
}

void aForm::ApplySplitters() {
  for (int32_t i = 0; i < splitters.Count(); i++) {
    const aSplitEntry& e = splitters[i];
    int32_t side = ArrayItem(e.value, 0);
    int32_t percent = ArrayItem(e.value, 1);
    // A stored side outside the four sides, or a percent outside 0 to 100, skips this splitter.
    if (side < kAlignLeft || side > kAlignBottom || percent < 0 || percent > 100) continue;
    aDockControl& s = form.docks[e.splitter];
    // Moving the splitter to another side moves every docked sibling with it.
    if (s.align != side) MoveDocked(s.parent, side);
    s.align = side;
    aDockControl& c = form.docks[e.control];
    // The percent is rounded to pixels: 38 of a 400-pixel client gives (15200 + 50) / 100 = 152.
    if (Horizontal(side))
      c.width = (percent * form.ClientWidth(s.parent) + 50) / 100;
    else
      c.height = (percent * form.ClientHeight(s.parent) + 50) / 100;
    form.Realign(s.parent);
  }
}

void aForm::StoreSplitters() {
  for (int32_t i = 0; i < splitters.Count(); i++) {
    const aSplitEntry& e = splitters[i];
    const aDockControl& s = form.docks[e.splitter];
    const aDockControl& c = form.docks[e.control];
    if (s.align < kAlignLeft || s.align > kAlignBottom) continue;
    bool across = Horizontal(s.align);
    int32_t numbers[2] = {s.align, SplitterPercent(across ? c.width : c.height,
                                                   across ? form.ClientWidth(s.parent)
                                                          : form.ClientHeight(s.parent))};
    // The side and percent are written as text, the same form they are loaded from.
    SetEntryText(e.value.node, NumbersText(numbers, 2));
  }
}

void aForm::SaveFormState() {
  // Only a form that has been shown stores its state, and only while the tree is started;
  // otherwise the stored values stay. Unbind runs either way.
  if (shown && aClRoot::Get().started) {
    StoreSplitters();
    aFormRect r = form.NormalRect();
    int32_t numbers[6] = {
        r.left, r.top, r.right, r.bottom, form.WindowState(), form.Visible() ? 1 : 0};
    SetEntryText(position.node, NumbersText(numbers, 6));
    KeySave(key);
  }
  Unbind();
}

bool aForm::OfferKey(int32_t keyCode, int32_t shift) {
  // Components are asked in order; the first whose onKey takes the key ends the search.
  for (int32_t i = 0; i < form.components.Count(); i++) {
    const aFormComponent& c = form.components[i];
    if (c.onKey && c.onKey(c.object, keyCode, shift)) return true;
  }
  return false;
}

void aForm::FirstShow() {
  // Later shows only pass on to the handler that was there before.
  if (shown) {
    if (previousOnShow) previousOnShow(previousOnShowData, &form);
    return;
  }
  shown = true;
  // The first show loads the whole tree (once per process) and this key again. Then the previous
  // handler runs before the stored splitters are applied, and the key hook is installed.
  LoadSettings();
  KeyLoad(key);
  if (previousOnShow) previousOnShow(previousOnShowData, &form);
  ApplySplitters();
  InstallKeyHook();
}

void aForm::Resized() {
  // Each resize applies the stored splitter shares again, so a control keeps its percentage of the
  // client.
  ApplySplitters();
  if (previousOnResize) previousOnResize(previousOnResizeData, &form);
}

int32_t aForm::LiveCount() { return liveForms; }

const aFormFont& aForm::FontTemplate() {
  // An empty default font is used until the first aForm has been made.
  static aFormFont none;
  return fontTemplate ? *fontTemplate : none;
}

namespace {

// These are declared at the top so the constructor can install them.
void ShowHandler(void* userData, aWinForm*) { static_cast<aForm*>(userData)->FirstShow(); }
void ResizeHandler(void* userData, aWinForm*) { static_cast<aForm*>(userData)->Resized(); }

}  // namespace
