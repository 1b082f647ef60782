// The panel count of the settings file, as a new bar, a reload and the configuration
// dialog read and write it.
#include "core/core.h"
#include "settings/settings_schema.h"

void WriteFreshPanelCount(void) {
    WritePrivateProfileString(SYSTEM_SECTION, PANEL_COUNT_KEY.name, PANEL_COUNT_KEY.fresh,
                              SETTINGS_FILE);
}

void WritePanelCount(uint16_t count) {
    wsprintf(g_state.valueBuffer, "%d", count);
    WritePrivateProfileString(SYSTEM_SECTION, PANEL_COUNT_KEY.name, g_state.valueBuffer,
                              SETTINGS_FILE);
}

bool ReadPanelCountText(LPSTR text) {
    GetPrivateProfileString(SYSTEM_SECTION, PANEL_COUNT_KEY.name, PANEL_COUNT_KEY.missing, text,
                            PANEL_COUNT_KEY.size, SETTINGS_FILE);
    return lstrcmpi(text, PANEL_COUNT_KEY.missing) != 0;
}

uint16_t TakePanelCount(LPCSTR text) {
    const uint16_t count = static_cast<uint16_t>(ParsePanelCount(text));
    if (count > MAX_PANELS) {
        WriteFreshPanelCount();
        return FRESH_PANEL_COUNT;
    }
    return count;
}
