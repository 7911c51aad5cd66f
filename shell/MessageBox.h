#pragma once
// The standard message box behind the "CallMessWait" hook: icon and button codes become the
// system's message-box styles and the system's answer becomes the shell's.

#include <cstdint>

#include "foundation/Strings.h"

// "!" 0x30, "?" 0x20, "i" 0x40, "x" 0x10, anything else no icon.
uint32_t MessageBoxIconStyle(aStrd icon);
// "Ok|Cancel" 0x1, "Retry|Cancel" 0x5, "Yes|No" 0x4, "Yes|No|Cancel" 0x3, anything else OK (0).
uint32_t MessageBoxButtonStyle(aStrd buttons);
// 1 for OK, Yes or Retry; for No 0 with "Yes|No" and 2 otherwise; 0 for anything else.
int MessageBoxAnswer(aStrd buttons, int systemAnswer);

// Shows the box and returns the mapped answer; unattended as set below, and who answered is left
// in MessageAnswerer.
int StandardMessageBox(aStrd text, aStrd title, aStrd icon, aStrd buttons);

// Who gave the last answer: set to a person before a message's handler runs, and by the standard
// box to what happened.
enum aAnswerer : int32_t {
  kAnsweredByPerson = 0,
  kAnsweredUnattended = 1,  // nobody did within the unattended time: the default button's answer
  kAnsweredByNobody = 2,    // no box could be shown (no display)
};
extern aAnswerer MessageAnswerer;

// Told of every message ShowMessageBox showed, once it is answered (the answer as ShowMessageBox
// returns it); a slot the program fills to log them. Null: nothing is told.
extern void (*MessageShownHook)(aStrd text, aStrd title, aStrd buttons, int answer, aAnswerer by);
// The button an answer of ShowMessageBox stands for, with that button set: "OK", "Yes", "No",
// "Cancel", "Retry", or "closed" for the 0 of a box with OK alone.
const char* MessageAnswerName(aStrd buttons, int answer);

// Unattended answers: a box that nobody answers within this many seconds closes itself with its
// default button's answer. 0 (the start) waits for a person.
void SetUnattendedSeconds(double seconds);
double UnattendedSeconds();
// The setting's text as seconds: a decimal number, surrounding blanks allowed; anything else, and
// 0 or less, is 0 (wait for a person). A time longer than a timer can wait (about 24 days) is cut
// to that.
double UnattendedSecondsFromText(aStrd text);
// The system's answer of style's default button (MB_DEFBUTTON1 to 3 of its buttons; one past the
// last is the first, as the system does).
int DefaultSystemAnswer(uint32_t style);

// The system's box with the unattended time applied: the raw answer, and who gave it in *by.
int UnattendedSystemMessageBox(const char* text, const char* title, uint32_t style, aAnswerer* by);

// The system's modal message box with the given styles; its raw answer (IDOK ...), or -1 when
// none can be shown. Platform.
int SystemMessageBox(const char* text, const char* title, uint32_t style);
// The same, closed with timeoutAnswer after timeoutMs milliseconds (0: never) unless answered
// before; *timedOut says which happened. Platform.
int TimedSystemMessageBox(const char* text, const char* title, uint32_t style, uint32_t timeoutMs,
                          int timeoutAnswer, bool* timedOut);
