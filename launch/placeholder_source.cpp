// PLACEHOLDER until the source files dialog lands: the whole file is deleted by that
// work. Never ships.
#include "core/tolvex.h"

BOOL DIRRUNDLG(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
const DialogTemplate DIRUN_TEMPLATE = {"DIRUN", 2, "", 0, 0, 0, 0, 0, "Helv", 8, nullptr, 0};
