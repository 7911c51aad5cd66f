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

// Without a window the client area is what the classic frame leaves of 275 x 494: 4 pixels on
// each side and a caption of 19.
const int32_t kModelClientWidth = 275 - 2 * 4;
const int32_t kModelClientHeight = 494 - 2 * 4 - 19;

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

  APanel1.height = 27;
  APanel1.BevelInner = bvNone;
  APanel1.BorderWidth = 2;
  APanel1.SetAlign(alBottom);
  APanel1.SetParent(&clientArea);
  AStateButton1.SetCaption("Close");
  AStateButton1.width = 84;
  AStateButton1.height = 23;
  AStateButton1.SetDefault(true);
  AStateButton1.SetCancel(true);
  AStateButton1.SetHint(" (Enter,Escape)");
  AStateButton1.OnClick = ButtonClicked;
  AStateButton1.eventData = this;
  AStateButton1.SetAlign(alRight);
  AStateButton1.SetParent(&APanel1);
  LogMemo.color = clWhite;
  LogMemo.SetAlign(alClient);
  LogMemo.SetParent(&clientArea);

  aFormComponent button;
  button.name = "AStateButton1";
  button.object = &AStateButton1;
  button.text = "Close";
  button.hint = " (Enter,Escape)";
  button.setText = ButtonText;
  button.setHint = ButtonHint;
  button.onKey = ButtonKey;
  AddComponent(button);

  SetClientSize(kModelClientWidth, kModelClientHeight);
  if (CreateFormWindow(kFormTopLevel)) LogWindowsCreate(*this);
  logWindow = this;
  SetTimer1Enabled(true);
}

TLogForm::~TLogForm() {
  SetTimer1Enabled(false);
  // What was logged since the timer's last save would otherwise never reach the file.
  SaveLog();
  if (logWindow == this) logWindow = nullptr;
  LogWindowsDestroy(*this);
}

void TLogForm::SetClientSize(int32_t width, int32_t height) {
  clientArea.SetBounds(0, 0, width, height);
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
