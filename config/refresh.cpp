// Refreshing the configuration dialog from the settings file: the panel's button
// captions, the selected button's fields, and everything together.
#include "config/config_dialog.h"
#include "core/characters.h"

#include <cstring>

namespace {

enum { VALUE_SIZE = 10, TEXT_SIZE = 128 };

// The edit takes a copy of the caption; a caption longer than a label still fits.
enum { LABEL_COPY_CHARACTERS = 11 };

const char CAPTION_DEFAULT[] = "DEFAULT";
const char MISSING_MARK[] = "MISSING";
const LPCSTR ARG_MODE_TEXTS[] = {"0", "1", "2", "3"};

bool ReadsAsDefault(LPCSTR keyFormat, int number, LPCSTR defaultText) {
    LPSTR label =
        ReadEditedKey(keyFormat, number, defaultText, CharacterBufferSize(LABEL_CHARACTERS));
    return std::strcmp(KeepCharacters(label, LABEL_CHARACTERS), defaultText) == 0;
}

// A stored label may read as any default, but never as two different ones.
bool PanelHasFirstButton() {
    return !ReadsAsDefault("button%d", 1, CAPTION_DEFAULT) ||
           !ReadsAsDefault("button%d", 1, MISSING_MARK);
}

void ShowLabel(HWND dialog, uint16_t button) {
    GetDlgItemText(dialog, ID_FIRST_BUTTON_CHOICE + button, g_state.keyBuffer,
                   CharacterBufferSize(LABEL_COPY_CHARACTERS));
    SetDlgItemText(dialog, ID_LABEL_EDIT, KeepCharacters(g_state.keyBuffer, LABEL_COPY_CHARACTERS));
}

// Only the exact texts "0" to "3" change the mode.
void ShowArgMode(HWND dialog, int n) {
    LPCSTR text = ReadEditedKey("sarg%d", n, "none", VALUE_SIZE);
    for (uint16_t mode = 0; mode < 4; ++mode) {
        if (std::strcmp(text, ARG_MODE_TEXTS[mode]) == 0) {
            g_state.argMode = mode;
        }
    }
    CheckRadioButton(dialog, ID_FIRST_ARG_MODE, ID_LAST_ARG_MODE,
                     ID_FIRST_ARG_MODE + g_state.argMode);
}

void ShowHotkey(HWND dialog, int n) {
    g_state.useHotkey = std::strcmp(ReadEditedKey("bhotkey%d", n, "0", VALUE_SIZE), "0") != 0;
    CheckDlgButton(dialog, ID_USE_HOTKEY, g_state.useHotkey);
    g_state.hotkeyKey = ParseDecimal(ReadEditedKey("hotkey%d", n, "0", VALUE_SIZE));
    g_state.hotkeyModifiers = ParseDecimal(ReadEditedKey("modkey%d", n, "0", VALUE_SIZE));
    FormatHotkeyName(g_state.hotkeyText, g_state.hotkeyKey, g_state.hotkeyModifiers,
                     g_state.instance);
    SetDlgItemText(dialog, ID_HOTKEY_TEXT, g_state.hotkeyText);
}

void ShowNumber(HWND dialog, int id, int value) {
    wsprintf(g_state.keyBuffer, "%d", value);
    SetDlgItemText(dialog, id, g_state.keyBuffer);
}

void ShowPanelName(HWND dialog) {
    LPSTR name = KeepCharacters(
        ReadEditedKey("panel", 0, "panel", CharacterBufferSize(PANEL_NAME_CHARACTERS)),
        PANEL_NAME_CHARACTERS);
    SetDlgItemText(dialog, ID_PANEL_NAME, name);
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
        WriteFreshPanel();
    }
    for (int k = 1; k <= HOTKEY_BUTTONS; ++k) {
        SetDlgItemText(dialog, ID_FIRST_BUTTON_CHOICE - 1 + k,
                       KeepCharacters(ReadEditedKey("button%d", k, CAPTION_DEFAULT,
                                                    CharacterBufferSize(LABEL_CHARACTERS)),
                                      LABEL_CHARACTERS));
    }
}

void RefreshFields(HWND dialog, uint16_t button) {
    int n = button + 1;
    ShowLabel(dialog, button);
    SetDlgItemText(dialog, ID_PROGRAM_EDIT, ReadEditedKey("cmd%d", n, "", TEXT_SIZE));
    SetDlgItemText(dialog, ID_ARGUMENTS_EDIT, ReadEditedKey("arg%d", n, "none", TEXT_SIZE));
    ShowArgMode(dialog, n);
    ShowHotkey(dialog, n);
}

void RefreshAll(HWND dialog) {
    RefreshPanel(dialog);
    CheckRadioButton(dialog, ID_FIRST_BUTTON_CHOICE, ID_LAST_BUTTON_CHOICE,
                     ID_FIRST_BUTTON_CHOICE + g_state.selectedButton);
    RefreshFields(dialog, g_state.selectedButton);
    ShowNumber(dialog, ID_PANEL_NUMBER, g_state.currentPanel);
    ShowNumber(dialog, ID_PANEL_COUNT, g_state.panelCount);
    ShowPanelName(dialog);
}
