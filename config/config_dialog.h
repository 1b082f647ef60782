// Routines shared by the configuration dialog's files.
#pragma once

#include "core/tolvex.h"

#define SETTINGS_FILE "Tolvex.ini"

// Control ids of CUSTOMDLG.
enum {
    ID_FIRST_BUTTON_CHOICE = 400,
    ID_LAST_BUTTON_CHOICE = 411,
    ID_FIRST_ARG_MODE = 430,
    ID_LAST_ARG_MODE = 433,
    ID_LABEL_EDIT = 434,
    ID_PROGRAM_EDIT = 435,
    ID_ARGUMENTS_EDIT = 436,
    ID_SET_INI = 437,
    ID_LOAD_INI = 438,
    ID_USE_HOTKEY = 500,
    ID_PROGRAM_HOTKEYS = 143,
    ID_HOTKEY_TEXT = 142,
    ID_GROUP_SCROLL = 127,
    ID_PANEL_NUMBER = 129,
    ID_PANEL_COUNT = 139,
    ID_PANEL_NAME = 140,
};

// Profile access for the edited panel: the section "user%d" of currentPanel is built in
// sectionBuffer, the key name in keyBuffer; values go through valueBuffer.
void SelectEditedSection(void);
LPSTR ReadEditedKey(LPCSTR keyFormat, int number, LPCSTR defaultText, int size);
void WriteEditedKey(LPCSTR keyFormat, int number, LPCSTR value);
void WriteEditedNumber(LPCSTR keyFormat, int number, int value);
void WritePanelCount(void); // "usenum" of "butsys"

BOOL StepWithScrollBar(HWND dialog, WPARAM code, HWND scrollBar);
BOOL StorePanelName(HWND dialog, WORD notification);
BOOL ChooseButton(HWND dialog, WORD id);
BOOL ChooseArgMode(HWND dialog, WORD id);
BOOL CloseConfigDialog(HWND dialog, int result);
