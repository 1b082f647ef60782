// ShowPanel: the bar shows the name, the twelve labels and the number of currentPanel.
#include "bar/bar.h"
#include "core/characters.h"
#include "resources/panbar.h"
#include "settings/settings_schema.h"

namespace {

// A key of the shown panel, read as its schema says, shown in control id.
void ShowKey(HWND bar, int id, LPCSTR name, LPCSTR missing, int size, int characters) {
    GetPrivateProfileString(g_state.sectionBuffer, name, missing, g_state.valueBuffer, size,
                            SETTINGS_FILE);
    SetDlgItemText(bar, id, KeepCharacters(g_state.valueBuffer, characters));
}

} // namespace

int ShowPanel(HWND bar) {
    wsprintf(g_state.sectionBuffer, PANEL_SECTION_FORMAT, g_state.currentPanel);
    ShowKey(bar, ID_BAR_PANEL_NAME, PANEL_NAME_KEY.name, PANEL_NAME_KEY.missing,
            PANEL_NAME_KEY.size, PANEL_NAME_CHARACTERS);
    for (int i = 0; i < HOTKEY_BUTTONS; ++i) {
        // A label that is missing shows its own key name.
        wsprintf(g_state.keyBuffer, LABEL_KEY.name, i + 1);
        ShowKey(bar, ID_FIRST_BAR_BUTTON + i, g_state.keyBuffer, g_state.keyBuffer, LABEL_KEY.size,
                LABEL_CHARACTERS);
    }
    wsprintf(g_state.keyBuffer, "%d", g_state.currentPanel);
    SetDlgItemText(bar, ID_BAR_PANEL_NUMBER, g_state.keyBuffer);
    return 0;
}
