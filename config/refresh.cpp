// Refreshing the configuration dialog from the settings file: the panel's button
// captions, the selected button's fields, and everything together.
#include "config/config_dialog.h"
#include "core/characters.h"
#include "core/core.h"
#include "hotkeys/hotkeys.h"

#include <cstring>

namespace {

// The edit takes a copy of the caption; a caption longer than a label still fits.
enum { LABEL_COPY_CHARACTERS = 11 };

// A second text for a missing label, beside the dialog's own.
const char MISSING_MARK[] = "MISSING";

bool ReadsAsMissing(int number, LPCSTR missing) {
    LPSTR label = ReadEditedKeyOr(LABEL_KEY, number, missing);
    return std::strcmp(KeepCharacters(label, LABEL_CHARACTERS), missing) == 0;
}

// A stored label may read as any missing text, but never as two different ones.
bool PanelHasFirstButton() {
    return !ReadsAsMissing(1, LABEL_KEY.dialogMissing) || !ReadsAsMissing(1, MISSING_MARK);
}

void ShowLabel(HWND dialog, uint16_t button) {
    GetDlgItemText(dialog, ID_FIRST_BUTTON_CHOICE + button, g_state.keyBuffer,
                   CharacterBufferSize(LABEL_COPY_CHARACTERS));
    SetDlgItemText(dialog, ID_LABEL_EDIT, KeepCharacters(g_state.keyBuffer, LABEL_COPY_CHARACTERS));
}

// A text that names no mode leaves the mode in force, whoever set it last.
void ShowArgMode(HWND dialog, int n) {
    g_state.argMode = ArgModeOf(ReadEditedKey(ARG_MODE_KEY, n), g_state.argMode);
    CheckRadioButton(dialog, ID_FIRST_ARG_MODE, ID_LAST_ARG_MODE,
                     ID_FIRST_ARG_MODE + g_state.argMode);
}

void ShowHotkey(HWND dialog, int n) {
    g_state.useHotkey = HotkeySwitchedOn(ReadEditedKey(USE_HOTKEY_KEY, n)) ? 1 : 0;
    CheckDlgButton(dialog, ID_USE_HOTKEY, g_state.useHotkey);
    g_state.hotkeyKey = ParseDecimal(ReadEditedKey(HOTKEY_KEY, n));
    g_state.hotkeyModifiers = ParseDecimal(ReadEditedKey(MODIFIERS_KEY, n));
    FormatHotkeyName(g_state.hotkeyText, g_state.hotkeyKey, g_state.hotkeyModifiers,
                     g_state.instance);
    SetDlgItemText(dialog, ID_HOTKEY_TEXT, g_state.hotkeyText);
}

void ShowNumber(HWND dialog, int id, int value) {
    wsprintf(g_state.keyBuffer, "%d", value);
    SetDlgItemText(dialog, id, g_state.keyBuffer);
}

void ShowPanelName(HWND dialog) {
    LPSTR name = KeepCharacters(ReadEditedKey(PANEL_NAME_KEY, 0), PANEL_NAME_CHARACTERS);
    SetDlgItemText(dialog, ID_PANEL_NAME_EDIT, name);
    wsprintf(g_state.sectionBuffer, "Config panel: %s", name);
    SetWindowText(dialog, g_state.sectionBuffer);
}

// The hotkey table has rows for panels 1 to 99 only.
void KeepEditedPanelInTable() {
    if (g_state.currentPanel < 1) {
        g_state.currentPanel = 1;
    } else if (g_state.currentPanel > MAX_PANELS) {
        g_state.currentPanel = MAX_PANELS;
    }
}

} // namespace

void RefreshPanel(HWND dialog) {
    KeepEditedPanelInTable();
    if (!PanelHasFirstButton()) {
        WriteFreshPanel(g_state.currentPanel);
    }
    for (int k = 1; k <= HOTKEY_BUTTONS; ++k) {
        SetDlgItemText(dialog, ID_FIRST_BUTTON_CHOICE - 1 + k,
                       KeepCharacters(ReadEditedKey(LABEL_KEY, k), LABEL_CHARACTERS));
    }
}

void RefreshFields(HWND dialog, uint16_t button) {
    int n = button + 1;
    ShowLabel(dialog, button);
    SetDlgItemText(dialog, ID_PROGRAM_EDIT, ReadEditedKey(PROGRAM_KEY, n));
    SetDlgItemText(dialog, ID_ARGUMENTS_EDIT, ReadEditedKey(ARGUMENTS_KEY, n));
    ShowArgMode(dialog, n);
    ShowHotkey(dialog, n);
}

void RefreshAll(HWND dialog) {
    RefreshPanel(dialog);
    CheckRadioButton(dialog, ID_FIRST_BUTTON_CHOICE, ID_LAST_BUTTON_CHOICE,
                     ID_FIRST_BUTTON_CHOICE + g_state.selectedButton);
    RefreshFields(dialog, g_state.selectedButton);
    ShowNumber(dialog, ID_EDITED_PANEL_NUMBER, g_state.currentPanel);
    ShowNumber(dialog, ID_PANEL_COUNT, g_state.panelCount);
    ShowPanelName(dialog);
}
