// ShowPanel: the bar shows the name, the twelve labels and the number of currentPanel.
#include "core/bar_ids.h"
#include "core/characters.h"
#include "core/tolvex.h"
#include "settings/settings_file.h"

int ShowPanel(HWND bar) {
    wsprintf(g_state.sectionBuffer, PANEL_SECTION_FORMAT, g_state.currentPanel);
    GetPrivateProfileString(g_state.sectionBuffer, "panel", "unknown panel", g_state.valueBuffer,
                            CharacterBufferSize(PANEL_NAME_CHARACTERS), SETTINGS_FILE);
    SetDlgItemText(bar, ID_PANEL_NAME, KeepCharacters(g_state.valueBuffer, PANEL_NAME_CHARACTERS));
    for (int i = 0; i < HOTKEY_BUTTONS; ++i) {
        // A label that is missing shows its own key name.
        wsprintf(g_state.keyBuffer, "button%d", i + 1);
        GetPrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, g_state.keyBuffer,
                                g_state.valueBuffer, CharacterBufferSize(LABEL_CHARACTERS),
                                SETTINGS_FILE);
        SetDlgItemText(bar, ID_FIRST_BAR_BUTTON + i,
                       KeepCharacters(g_state.valueBuffer, LABEL_CHARACTERS));
    }
    wsprintf(g_state.keyBuffer, "%d", g_state.currentPanel);
    SetDlgItemText(bar, ID_PANEL_NUMBER, g_state.keyBuffer);
    return 0;
}
