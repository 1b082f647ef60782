// Reads and writes the keys of the edited panel through the shared buffers.
#include "config/config_dialog.h"

void SelectEditedSection(void) {
    wsprintf(g_state.sectionBuffer, PANEL_SECTION_FORMAT, g_state.currentPanel);
}

// The section is built anew for every key because ShowPanelName and StorePanelName also use
// sectionBuffer for the window title. A %d in the key's name takes the number.
static void NameKey(const SettingsKey& key, int number) {
    SelectEditedSection();
    wsprintf(g_state.keyBuffer, key.name, number);
}

LPSTR ReadEditedKeyOr(const SettingsKey& key, int number, LPCSTR missing) {
    NameKey(key, number);
    GetPrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, missing, g_state.valueBuffer,
                            key.size, SETTINGS_FILE);
    // This is the shared buffer itself, so the next read or WriteEditedNumber overwrites the text:
    // use it or copy it first.
    return g_state.valueBuffer;
}

LPSTR ReadEditedKey(const SettingsKey& key, int number) {
    return ReadEditedKeyOr(key, number, key.dialogMissing);
}

// The value may lie in valueBuffer, but not in keyBuffer or sectionBuffer, which NameKey fills
// before the write.
void WriteEditedKey(const SettingsKey& key, int number, LPCSTR value) {
    NameKey(key, number);
    WritePrivateProfileString(g_state.sectionBuffer, g_state.keyBuffer, value, SETTINGS_FILE);
}

void WriteEditedNumber(const SettingsKey& key, int number, int value) {
    wsprintf(g_state.valueBuffer, "%d", value);
    WriteEditedKey(key, number, g_state.valueBuffer);
}
