// Closing the configuration dialog: the hotkey table is rebuilt from the settings file,
// so only what reached the file survives, and the hotkey hook comes back.
#include "config/config_dialog.h"
#include "core/core.h"
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"

BOOL CloseConfigDialog(HWND dialog, int result) {
    if (result == IDOK) {
        WritePanelCount(g_state.panelCount);
    }
    if (g_state.configTableFile != HFILE_ERROR) {
        _lclose(g_state.configTableFile);
        g_state.configTableFile = HFILE_ERROR;
    }
    RebuildHotkeyTable();
    g_state.hookInstalled = MAKEHOTKEYHOOK();
    EndDialog(dialog, result == IDOK ? 1 : 0);
    return TRUE;
}
