// The log's entry points while the log window does not exist yet: nothing is enabled.
//
// Not built yet: the log window (TLogForm) and its log file. Until it exists, LogEnabled answers
// false and LogWrite keeps nothing, which is also what the finished log does before start-up has
// made its window.

#include "log/Applog.h"

bool LogEnabled(int32_t category) { return false; }

void LogWrite(int32_t category, aStrd piece0, aStrd piece1, aStrd piece2, aStrd piece3,
              aStrd piece4, aStrd piece5, aStrd piece6, aStrd piece7, aStrd piece8, aStrd piece9) {
  if (!LogEnabled(category)) return;
}
