// The panel where there is no window system: it never has a window.

#include "controls/Panel.h"

bool TAPanel::CreateWindowIn(aWindow) { return false; }

void TAPanel::DestroyWindow() {}

void TAPanel::PaintAll(aDrawContext) {}
