#pragma once
// TLogForm: the operator log window. A stay-on-top form with a read-only memo that shows log
// lines as they are written, a panel at its bottom with a Close button, and a pending text that
// a timer appends to the log file every five seconds. Log lines reach it only through LogEnabled
// and LogWrite (log/Applog.h), which use the one log window of the process.
//
// Start-up makes it once, after the main form, and never shows it; its end comes before the main
// form's, so that the last form's end saves the settings:
//
//   TLogForm* logForm = new TLogForm;  // hidden; LogEnabled/LogWrite now reach it
//   ...                                // the message loop (the timer needs it)
//   delete logForm;                    // before the main form
//
// Where a display exists the form has windows (the form, the memo, the panel); without one it
// is an object without windows whose memo lines, pending text, settings and saves behave the
// same. Main thread only.

#include <cstdint>

#include "controls/Panel.h"
#include "controls/StateButton.h"
#include "foundation/Entries.h"
#include "foundation/Strings.h"
#include "log/LogText.h"
#include "shell/Form.h"

class TLogForm : public aWinForm {
 public:
  static constexpr int32_t kCategories = 16;
  static constexpr uint32_t kTimerInterval = 5000;  // milliseconds

  // Hidden, with its settings loaded, Timer1 started, and the process's log window from here on.
  // Windows are made when a display exists.
  TLogForm();
  // Stops the timer, saves what is pending once more, destroys the windows; no log window exists
  // afterwards.
  ~TLogForm() override;

  // The form-state helper first, then the settings under its key, stored per user:
  // "Categories", 16 integers (default all 1; element 0 the master switch), and "Folder", the
  // log file's path (default the program's folder, which names a folder, not a file, so that
  // nothing is written until an operator names a file).
  aForm state;
  aClEntry categories;
  aClEntry folder;
  aLogPending pending;

  // The controls as plain data, with windows where they were made. They are docked as the form
  // docks (aWinForm::docks: the panel at the bottom, the button at the panel's right, the memo
  // over the rest), so that "Scale" reaches them, and take the form's font ("Font").
  TAPanel APanel1;
  TAStateButton AStateButton1;
  TAWinControl LogMemo;  // its window, where one exists, is a read-only multi-line edit
  aLogMemo memo;         // the memo's lines, with or without its window

  // True when "Categories" element 0 and element category are both non-zero; categories outside
  // 0..15 are disabled.
  bool Enabled(int32_t category) const;
  // Appends text to the pending text and the memo (the open-last-line rule, log/LogText.h),
  // whatever the categories say: Enabled decides before.
  void AddText(aStrd text);

  // Appends the pending text to the file "Folder" names ("at": text mode, created when missing)
  // and empties it; nothing when the master switch is off or nothing is pending. A file that
  // cannot be opened, written or closed keeps the pending text that it did not take (each byte
  // reaches the file once, whatever the retries) and logs, in category 0,
  // "\nFailed to save log: " and the path; the same failure again (same path, no success in
  // between) adds no further line, so a timer does not fill the log with it. True when the
  // pending text was written (or nothing was to be written).
  bool SaveLog();

  // Timer1: interval kTimerInterval, running from construction; its handler saves the log.
  void SetTimer1Enabled(bool enabled);
  bool Timer1Enabled() const { return timer != nullptr; }
  void Timer1Timer() { SaveLog(); }
  // Close, Enter and Escape hide the form.
  void AStateButton1Click() { Hide(); }

  // The docks of the controls.
  int32_t panelDock, buttonDock, memoDock;
  // Moves the controls to their docks (after every layout of the form).
  void PlaceControls();
  // Gives the controls the form's font.
  void TakeFont();

 private:
  TLogForm(const TLogForm&) = delete;
  TLogForm& operator=(const TLogForm&) = delete;
  aStrd FolderText() const { return folder.Text(); }

  void* timer;
  aString failedPath;  // the path of the last failed save; empty after a success
  bool failing;
};

// The process's log window, or null while none exists.
TLogForm* LogWindow();

// Platform parts of the log window (LogForm_win.cpp; natively there are none).
// Makes the memo and panel windows inside the form's window; false where none were made.
bool LogWindowsCreate(TLogForm& form);
void LogWindowsDestroy(TLogForm& form);
// Gives the memo's window the memo's font.
void LogMemoShowFont(TLogForm& form);
// Mirrors a change of the memo's lines in its window.
void LogMemoShowChange(TLogForm& form, const aLogMemo::aChange& change);
// A timer that calls LogWindow()->Timer1Timer() from the message loop; null where none started.
void* LogTimerStart(uint32_t milliseconds);
void LogTimerStop(void* timer);
// Appends bytes to the file at path in text mode ("\n" as the platform ends a line), creating it;
// false when the file cannot be opened, is not a file on a disk (a folder or a device), or a
// write or the close fails. *written: how many of bytes, from the first, are in the file whole.
bool LogFileAppend(aStrd path, aStrd bytes, int32_t* written);
