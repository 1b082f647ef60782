// PLACEHOLDER until the configuration dialog and the capture dialog land: the whole
// file is deleted by that work. Never ships.
#include "core/tolvex.h"

BOOL SETCUSTOMPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
BOOL SETHKDLG(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
LRESULT GETKHPROC(int, WPARAM, LPARAM) { return 0; }
const DialogTemplate CUSTOMDLG_TEMPLATE = {"CUSTOMDLG", 3, "", 0, 0, 0, 0, 0, "Helv", 8, nullptr, 0};
const DialogTemplate PROGHOT_TEMPLATE = {"PROGHOT", 5, "", 0, 0, 0, 0, 0, "Helv", 8, nullptr, 0};
const StringResource KEY_NAME_STRINGS[] = {{528, ""}};
const size_t KEY_NAME_STRING_COUNT = 1;
