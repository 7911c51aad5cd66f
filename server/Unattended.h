#pragma once
// What the server adds for a workstation that nobody watches: the settings "AsRun" (the as-run
// record's file, empty for none) and "Unattended" (seconds after which a message box nobody
// answers takes its default answer, 0 for never), read before the main form is made so that its
// driver question already knows them; and every message box written to the operator log, those
// shown before the log window exists kept until it does.

#include "foundation/Entries.h"
#include "foundation/Strings.h"

// Makes both settings under the program's key and loads them from the registry; sets the
// unattended time and fills the message hook. Once per process, before the main form.
void LoadUnattendedSettings();
// The "AsRun" setting's text.
aStrd AsRunSetting();

// The operator log line of an answered message (the message hook): title, text (line breaks as
// " / "), the answer's button and who gave it.
void LogMessageShown(aStrd text, aStrd title, aStrd buttons, int answer, int32_t by);
// Writes the lines of messages shown before the log window existed; call once it does.
void LogEarlyMessages();
