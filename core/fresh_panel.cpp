// WriteFreshPanel: a panel as a first run or an unprogrammed panel leaves it.
#include "core/core.h"
#include "settings/settings_schema.h"

void WriteFreshPanel(int16_t panel) {
    // The panel number is used directly as a table row below, so one out of range must stop here,
    // before either the file or the table is touched.
    if (panel < 1 || panel > MAX_PANELS) {
        return;
    }
    wsprintf(g_state.sectionBuffer, PANEL_SECTION_FORMAT, panel);
    WritePrivateProfileString(g_state.sectionBuffer, PANEL_NAME_KEY.name, PANEL_NAME_KEY.fresh,
                              SETTINGS_FILE);
    for (const SettingsKey* key : BUTTON_KEYS) {
        for (int n = 1; n <= HOTKEY_BUTTONS; ++n) {
            wsprintf(g_state.keyBuffer, key->name, n);
            WritePrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, key->fresh,
                                      SETTINGS_FILE);
        }
    }
    // Table buttons count from 0 and the keys from 1, so the keys numbered 3 belong to index 2.
    // Going through SetHotkeyEntry also marks the hook's index stale.
    for (int button = 0; button < HOTKEY_BUTTONS; ++button) {
        SetHotkeyEntry(panel, button, HotkeyEntry{});
    }
}
