// The panel name edit: its text is taken when it loses the focus, shown in the title
// and written at once, so it stays even if the dialog is cancelled.
#include "config/config_dialog.h"
#include "core/characters.h"

BOOL StorePanelName(HWND dialog, WORD notification) {
    if (notification != EN_KILLFOCUS) {
        return TRUE;
    }
    GetDlgItemText(dialog, ID_PANEL_NAME_EDIT, g_state.keyBuffer, PANEL_NAME_KEY.size);
    KeepCharacters(g_state.keyBuffer, PANEL_NAME_CHARACTERS);
    wsprintf(g_state.sectionBuffer, "Config panel: %s", g_state.keyBuffer);
    SetWindowText(dialog, g_state.sectionBuffer);
    SelectEditedSection();
    WritePrivateProfileString(g_state.sectionBuffer, PANEL_NAME_KEY.name, g_state.keyBuffer,
                              SETTINGS_FILE);
    return TRUE;
}
