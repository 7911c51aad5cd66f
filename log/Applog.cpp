// The log's entry points: both reach the process's log window, and do nothing without one.

#include "log/Applog.h"

#include "log/LogForm.h"

bool LogEnabled(int32_t category) {
  TLogForm* form = LogWindow();
  return form && form->Enabled(category);
}

void LogWrite(int32_t category, aStrd piece0, aStrd piece1, aStrd piece2, aStrd piece3,
              aStrd piece4, aStrd piece5, aStrd piece6, aStrd piece7, aStrd piece8, aStrd piece9) {
  TLogForm* form = LogWindow();
  if (!form || !form->Enabled(category)) return;
  const aStrd pieces[10] = {piece0, piece1, piece2, piece3, piece4,
                            piece5, piece6, piece7, piece8, piece9};
  aString line(0, 80);
  JoinPieces(&line, pieces, 10);
  form->AddText(line.View());
}
