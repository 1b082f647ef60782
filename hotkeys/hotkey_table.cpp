// Building the hotkey table from the settings file, which is its master copy.
#include "core/tolvex.h"
#include "settings/settings_file.h"

namespace {

enum { HOTKEY_VALUE_SIZE = 10 };

LPCSTR ReadHotkeyKey(LPCSTR keyFormat, int button) {
    wsprintf(g_state.keyBuffer, keyFormat, button);
    GetPrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, "0", g_state.valueBuffer,
                            HOTKEY_VALUE_SIZE, SETTINGS_FILE);
    return g_state.valueBuffer;
}

// Only the exact text "0" switches a hotkey off; "00" and an empty value count as on.
bool IsOff(LPCSTR text) {
    return text[0] == '0' && text[1] == '\0';
}

// Panel 1 to 99, button 1 to 12.
void ReadButtonHotkey(int panel, int button) {
    wsprintf(g_state.sectionBuffer, PANEL_SECTION_FORMAT, panel);
    HotkeyEntry& entry = g_state.HotkeyTable[panel][button - 1];
    entry.enabled = IsOff(ReadHotkeyKey("bhotkey%d", button)) ? 0 : 1;
    entry.key = ParseDecimal(ReadHotkeyKey("hotkey%d", button));
    entry.modifiers = ParseDecimal(ReadHotkeyKey("modkey%d", button));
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
    IndexHotkeyTable();
}
