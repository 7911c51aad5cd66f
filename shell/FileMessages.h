#pragma once
// The file object's messages: its keys in the message table, and its reports shown through the
// message box. Installed before main by the message table's own module, so every program that
// can show a message also shows file errors; nothing needs to call it.

#include "foundation/File.h"

// Installs the shell's speech into the file object (SetFileSpeech); true.
bool InstallFileSpeech();

// The speech it installs, for a test that puts it back after a speech of its own.
extern const aFileSpeech shellFileSpeech;
