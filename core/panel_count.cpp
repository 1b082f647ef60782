// The panel count of the settings file, as a new bar and a reload read it.
#include "core/tolvex.h"
#include "settings/settings_file.h"

namespace {

enum { PANEL_COUNT_SIZE = 10 };

} // namespace

void WritePanelCountTwo(void) {
    WritePrivateProfileString(SYSTEM_SECTION, PANEL_COUNT_KEY, "2", SETTINGS_FILE);
}

BOOL ReadPanelCountText(void) {
    GetPrivateProfileString(SYSTEM_SECTION, PANEL_COUNT_KEY, "ERROR", g_state.valueBuffer,
                            PANEL_COUNT_SIZE, SETTINGS_FILE);
    return lstrcmpi(g_state.valueBuffer, "ERROR") != 0;
}

void TakePanelCount(void) {
    g_state.panelCount = static_cast<uint16_t>(ParsePanelCount(g_state.valueBuffer));
    if (g_state.panelCount > MAX_PANELS) {
        WritePanelCountTwo();
        g_state.panelCount = 2;
    }
}
