#pragma once
// The operator log's entry points. Writers (the video mixer, the log window itself) reach the log
// only through these two functions, so code below the log window needs nothing of it.

#include <cstdint>

#include "foundation/Strings.h"

// False while no log window exists; otherwise true exactly when the master switch (category 0)
// and the category's own switch are both on. A category outside 0..15 is disabled.
bool LogEnabled(int32_t category);

// Appends the ten pieces, concatenated with nothing between them and no line end added, when
// LogEnabled(category); otherwise does nothing. A writer that wants a new line puts "\n" into a
// piece itself. Writers whose pieces cost work to build ask LogEnabled first.
void LogWrite(int32_t category, aStrd piece0, aStrd piece1 = aStrd(), aStrd piece2 = aStrd(),
              aStrd piece3 = aStrd(), aStrd piece4 = aStrd(), aStrd piece5 = aStrd(),
              aStrd piece6 = aStrd(), aStrd piece7 = aStrd(), aStrd piece8 = aStrd(),
              aStrd piece9 = aStrd());
