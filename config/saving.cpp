// The configuration dialog's saving handlers: "&Set INI", "&Load INI", "Use Hot Key"
// and "Program Hot Keys", all acting on the selected button of the edited panel.
#include "config/config_dialog.h"
#include "core/characters.h"
#include "core/core.h"
#include "hotkeys/hotkeys.h"
#include "hotkeys/table_file.h"

namespace {

int SelectedNumber() {
    return g_state.selectedButton + 1;
}

void SetEditedEntry(HotkeyEntry entry) {
    SetHotkeyEntry(g_state.currentPanel, g_state.selectedButton, entry);
}

void StoreEditedHotkey() {
    SetEditedEntry({g_state.useHotkey, g_state.hotkeyKey, g_state.hotkeyModifiers});
}

void WriteHotkeyKeys() {
    WriteEditedNumber(USE_HOTKEY_KEY, SelectedNumber(), g_state.useHotkey);
    WriteEditedNumber(HOTKEY_KEY, SelectedNumber(), g_state.hotkeyKey);
    WriteEditedNumber(MODIFIERS_KEY, SelectedNumber(), g_state.hotkeyModifiers);
}

// The edit's text as long as the key is read.
void SaveEditText(HWND dialog, int id, const SettingsKey& key) {
    GetDlgItemText(dialog, id, g_state.valueBuffer, key.size);
    WriteEditedKey(key, SelectedNumber(), g_state.valueBuffer);
}

void SaveLabel(HWND dialog) {
    GetDlgItemText(dialog, ID_LABEL_EDIT, g_state.valueBuffer, LABEL_KEY.size);
    KeepCharacters(g_state.valueBuffer, LABEL_CHARACTERS);
    WriteEditedKey(LABEL_KEY, SelectedNumber(), g_state.valueBuffer);
    SetDlgItemText(dialog, ID_FIRST_BUTTON_CHOICE + g_state.selectedButton, g_state.valueBuffer);
}

// The file is rewritten in place from its start and never shortened.
void WriteTableFile() {
    if (g_state.configTableFile != HFILE_ERROR) {
        WriteHotkeyTableFile(g_state.configTableFile);
    }
}

} // namespace

int SaveSelectedButton(HWND dialog) {
    SaveLabel(dialog);
    SaveEditText(dialog, ID_PROGRAM_EDIT, PROGRAM_KEY);
    SaveEditText(dialog, ID_ARGUMENTS_EDIT, ARGUMENTS_KEY);
    WriteEditedNumber(ARG_MODE_KEY, SelectedNumber(), g_state.argMode);
    WriteHotkeyKeys();
    WritePanelCount(g_state.panelCount);
    StoreEditedHotkey();
    WriteTableFile();
    return 1;
}

int ReloadSelectedButton(HWND dialog) {
    RefreshFields(dialog, g_state.selectedButton);
    return 1;
}

// Only the table in memory changes: closing the dialog without saving drops it.
int ToggleUseHotkey(HWND dialog) {
    uint16_t enabled = g_state.useHotkey == 0 ? 1 : 0;
    CheckDlgButton(dialog, ID_USE_HOTKEY, enabled);
    g_state.useHotkey = enabled;
    HotkeyEntry entry = g_state.HotkeyTable[g_state.currentPanel][g_state.selectedButton];
    entry.enabled = enabled;
    SetEditedEntry(entry);
    return 1;
}

// Written even after Cancel in the capture dialog, with the hotkey as it then stands.
int ProgramSelectedHotkey(HWND dialog) {
    ShowHotkeyDialog(dialog, g_state.instance);
    WriteHotkeyKeys();
    StoreEditedHotkey();
    FormatHotkeyName(g_state.hotkeyText, g_state.hotkeyKey, g_state.hotkeyModifiers,
                     g_state.instance);
    SetDlgItemText(dialog, ID_HOTKEY_TEXT, g_state.hotkeyText);
    return 1;
}
