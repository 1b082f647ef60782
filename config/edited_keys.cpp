// Reads and writes the keys of the edited panel, and the panel count, through the shared
// buffers.
#include "config/config_dialog.h"

void SelectEditedSection(void) {
    wsprintf(g_state.sectionBuffer, "user%d", g_state.currentPanel);
}

static void NameKey(LPCSTR keyFormat, int number) {
    SelectEditedSection();
    wsprintf(g_state.keyBuffer, keyFormat, number);
}

LPSTR ReadEditedKey(LPCSTR keyFormat, int number, LPCSTR defaultText, int size) {
    NameKey(keyFormat, number);
    GetPrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, defaultText,
                            g_state.valueBuffer, size, SETTINGS_FILE);
    return g_state.valueBuffer;
}

void WriteEditedKey(LPCSTR keyFormat, int number, LPCSTR value) {
    NameKey(keyFormat, number);
    WritePrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, value, SETTINGS_FILE);
}

void WriteEditedNumber(LPCSTR keyFormat, int number, int value) {
    wsprintf(g_state.valueBuffer, "%d", value);
    WriteEditedKey(keyFormat, number, g_state.valueBuffer);
}

void WritePanelCount(void) {
    wsprintf(g_state.valueBuffer, "%d", g_state.panelCount);
    WritePrivateProfileString("butsys", "usenum", g_state.valueBuffer, SETTINGS_FILE);
}
