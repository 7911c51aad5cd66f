// Forms natively: there are no windows, so every form is its model alone.
#include "shell/WinForm.h"

void* FormWindowCreate(aWinForm&, int32_t) { return nullptr; }
void FormWindowDestroy(void*, void*) {}
void FormWindowShow(void*, bool) {}
void FormWindowSetText(void*, aStrd) {}
void FormWindowSetPlacement(void*, const aFormRect&, int32_t, bool) {}
bool FormWindowGetPlacement(void*, aFormRect*, int32_t*) { return false; }
void* FormWindowSetFont(void*, const aFormFont&, void* oldFont) { return oldFont; }
bool FormWindowClientSize(void*, int32_t*, int32_t*) { return false; }

void ScreenSize(int32_t* width, int32_t* height) { *width = *height = 0; }
int32_t KeyShiftState() { return 0; }
