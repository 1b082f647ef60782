// The bar stays shown but takes no input while the configuration dialog is open: a
// second dialog from its "Custom Defs" would put the hotkey hook back too early, and
// its arrows would move the panel that "&Set INI" writes away from the one shown.
#include "config/config_dialog.h"

void AllowBarInput(BOOL allow) {
    if (g_state.barWindow != 0 && IsWindow(g_state.barWindow)) {
        EnableWindow(g_state.barWindow, allow);
    }
}
