// WriteFreshPanel: every key of panel currentPanel gets its fresh value, and the panel's
// row of the hotkey table is cleared. The table file is not written here.
#include "core/tolvex.h"
#include "settings/settings_file.h"

namespace {

struct FreshKey {
    LPCSTR keyFormat;
    LPCSTR value;
    uint16_t HotkeyEntry::*tableField; // the table entry field the key mirrors, if any
};

// In the order in which they are written, each for buttons 1 to 12.
const FreshKey FRESH_KEYS[] = {
    {"button%d", "Blank", nullptr},
    {"cmd%d", "none", nullptr},
    {"arg%d", "none", nullptr},
    {"sarg%d", "0", nullptr},
    {"bhotkey%d", "0", &HotkeyEntry::enabled},
    {"hotkey%d", "0", &HotkeyEntry::key},
    {"modkey%d", "0", &HotkeyEntry::modifiers},
};

} // namespace

// Only panels that have a row of the table can be written.
void WriteFreshPanel(void) {
    const int16_t panel = g_state.currentPanel;
    if (panel < 1 || panel > MAX_PANELS) {
        return;
    }
    wsprintf(g_state.sectionBuffer, PANEL_SECTION_FORMAT, panel);
    WritePrivateProfileString(g_state.sectionBuffer, "panel", "Unprogrammed panel", SETTINGS_FILE);
    for (const FreshKey& fresh : FRESH_KEYS) {
        for (int n = 1; n <= HOTKEY_BUTTONS; ++n) {
            wsprintf(g_state.keyBuffer, fresh.keyFormat, n);
            WritePrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, fresh.value,
                                      SETTINGS_FILE);
            if (fresh.tableField != nullptr) {
                g_state.HotkeyTable[panel][n - 1].*fresh.tableField = 0;
            }
        }
    }
    IndexHotkeyTable();
}
