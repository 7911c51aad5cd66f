// The log window as a form: its controls, settings, memo and pending text, and the save.

#include "log/LogForm.h"

#include <cstring>

#include "foundation/Values.h"
#include "shell/App.h"
#include "shell/Messages.h"

namespace {

TLogForm* logWindow = nullptr;

int32_t idSaveFailed;
void RegisterLogMessages() { idSaveFailed = RegisterMessage("errSaveLog", "Failed to save log: "); }
aMessageUnit logMessages("log", 60, RegisterLogMessages);

// The design: 275 x 494 at 719, 162, sizeable, "MS Sans Serif" at height -11 (8 points at 96
// dots an inch). Given at construction, so the form's aForm sees its font.
aFormDesign LogFormDesign() {
  aFormDesign design(aFormRect{719, 162, 719 + 275, 162 + 494});
  design.font.face.Assign("MS Sans Serif");
  design.font.size = 8;
  return design;
}

// Without a window the client area is what the classic frame leaves: 4 pixels on each side and a
// caption of 19.
const int32_t kModelFrame = 4;
const int32_t kModelCaption = 19;

void PlaceHandler(void* data, aWinForm*) { static_cast<TLogForm*>(data)->PlaceControls(); }
void FontHandler(aWinForm* form) { static_cast<TLogForm*>(form)->TakeFont(); }

aDockControl Dock(int32_t parent, int32_t align, int32_t width, int32_t height) {
  aDockControl d;
  d.parent = parent;
  d.align = align;
  d.width = width;
  d.height = height;
  return d;
}

void ButtonClicked(void* data) { static_cast<TLogForm*>(data)->AStateButton1Click(); }

void ButtonText(void* object, aStrd text) { static_cast<TAStateButton*>(object)->SetCaption(text); }

void ButtonHint(void* object, aStrd text) { static_cast<TAStateButton*>(object)->SetHint(text); }

// The form's key hook speaks in its own shift bits.
bool ButtonKey(void* object, int32_t key, int32_t shift) {
  int32_t controlShift = (shift & kShiftShift ? kShift : 0) | (shift & kShiftCtrl ? kCtrl : 0) |
                         (shift & kShiftAlt ? kAlt : 0);
  return static_cast<TAStateButton*>(object)->DialogKey(key, controlShift);
}

}  // namespace

TLogForm* LogWindow() { return logWindow; }

TLogForm::TLogForm()
    : aWinForm("LogForm", "#Program log-book", LogFormDesign()),
      state(*this),
      categories(state.AddSetting("Categories",
                                  new aClArray(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1))),
      folder(state.AddSetting("Folder", App().Folder())),
      timer(nullptr),
      failedPath(0, 80),
      failing(false) {
  state.Load();
  clientInset = kModelFrame;
  captionHeight = kModelCaption;

  APanel1.BevelInner = bvNone;
  APanel1.BorderWidth = 2;
  AStateButton1.SetCaption("Close");
  AStateButton1.SetDefault(true);
  AStateButton1.SetCancel(true);
  AStateButton1.SetHint(" (Enter,Escape)");
  AStateButton1.OnClick = ButtonClicked;
  AStateButton1.eventData = this;
  AStateButton1.SetParent(&APanel1);
  LogMemo.color = clWhite;

  // The design's sizes, at the scale the form has by now.
  aDockControl panel = Dock(-1, kAlignBottom, 0, 27);
  panel.inset = APanel1.LayoutRect().left;
  panelDock = AddDock(panel);
  buttonDock = AddDock(Dock(panelDock, kAlignRight, 84, 23));
  memoDock = AddDock(Dock(-1, kAlignClient, 0, 0));
  ScaleDocks(panelDock, state.scale, 100);
  onLayout = PlaceHandler;
  onLayoutData = this;
  state.onFont = FontHandler;
  TakeFont();
  Realign(-1);

  aFormComponent button;
  button.name = "AStateButton1";
  button.object = &AStateButton1;
  button.text = "Close";
  button.hint = " (Enter,Escape)";
  button.setText = ButtonText;
  button.setHint = ButtonHint;
  button.onKey = ButtonKey;
  AddComponent(button);

  if (CreateFormWindow(kFormTopLevel) && LogWindowsCreate(*this)) Realign(-1);
  logWindow = this;
  SetTimer1Enabled(true);
}

TLogForm::~TLogForm() {
  onLayout = nullptr;
  state.onFont = nullptr;
  SetTimer1Enabled(false);
  // What was logged since the timer's last save would otherwise never reach the file.
  SaveLog();
  if (logWindow == this) logWindow = nullptr;
  LogWindowsDestroy(*this);
}

void TLogForm::PlaceControls() {
  const aDockControl& p = docks[panelDock];
  APanel1.SetBounds(p.left, p.top, p.width, p.height);
  const aDockControl& b = docks[buttonDock];
  AStateButton1.SetBounds(b.left, b.top, b.width, b.height);
  const aDockControl& m = docks[memoDock];
  LogMemo.SetBounds(m.left, m.top, m.width, m.height);
}

void TLogForm::TakeFont() {
  void* font = FontHandle();
  APanel1.font = font;
  AStateButton1.font = font;
  LogMemo.font = font;
  AStateButton1.Invalidate();
  LogMemoShowFont(*this);
}

bool TLogForm::Enabled(int32_t category) const {
  if (category < 0 || category >= kCategories || !categories.node) return false;
  const aClArray* switches = dynamic_cast<const aClArray*>(categories.node->value);
  return switches && switches->At(0) != 0 && switches->At(category) != 0;
}

void TLogForm::AddText(aStrd text) {
  if (text.length <= 0) return;
  pending.Append(text);
  aLogMemo::aChange change = memo.Append(text);
  LogMemoShowChange(*this, change);
}

bool TLogForm::SaveLog() {
  if (!Enabled(0) || pending.Length() == 0) return true;
  aString path(0, 80);
  path.Assign(FolderText());
  int32_t written = 0;
  if (LogFileAppend(path.View(), pending.View(), &written)) {
    pending.Clear();
    failing = false;
    failedPath.Clear();
    return true;
  }
  // The next save starts where this one stopped.
  pending.DropFront(written);
  bool again = failing && failedPath.View().Equals(path.View());
  failing = true;
  failedPath.Assign(path.View());
  if (!again) {
    aStrd pieces[3] = {"\n", MessageText(idSaveFailed), path.View()};
    aString line(0, 80);
    JoinPieces(&line, pieces, 3);
    AddText(line.View());
  }
  return false;
}

void TLogForm::SetTimer1Enabled(bool enabled) {
  if (enabled == (timer != nullptr)) return;
  if (enabled) {
    timer = LogTimerStart(kTimerInterval);
  } else {
    LogTimerStop(timer);
    timer = nullptr;
  }
}
