// Building the hotkey table from the settings file, which is its master copy.
#include "core/core.h"
#include "hotkeys/hotkeys.h"
#include "settings/settings_schema.h"

namespace {

LPCSTR ReadHotkeyKey(const SettingsKey& key, int button) {
    wsprintf(g_state.keyBuffer, key.name, button);
    GetPrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, key.missing,
                            g_state.valueBuffer, key.size, SETTINGS_FILE);
    return g_state.valueBuffer;
}

// Panel 1 to 99, button 1 to 12.
void ReadButtonHotkey(int panel, int button) {
    wsprintf(g_state.sectionBuffer, PANEL_SECTION_FORMAT, panel);
    HotkeyEntry entry;
    entry.enabled = HotkeySwitchedOn(ReadHotkeyKey(USE_HOTKEY_KEY, button)) ? 1 : 0;
    entry.key = ParseDecimal(ReadHotkeyKey(HOTKEY_KEY, button));
    entry.modifiers = ParseDecimal(ReadHotkeyKey(MODIFIERS_KEY, button));
    SetHotkeyEntry(panel, button - 1, entry);
}

} // namespace

// Row 0 and the rows above panelCount keep what they hold.
void BuildHotkeyTable(void) {
    const int lastPanel = g_state.panelCount < MAX_PANELS ? g_state.panelCount : int{MAX_PANELS};
    for (int panel = 1; panel <= lastPanel; ++panel) {
        for (int button = 1; button <= HOTKEY_BUTTONS; ++button) {
            ReadButtonHotkey(panel, button);
        }
    }
}
