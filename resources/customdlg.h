// The configuration dialog CUSTOMDLG: its template and control ids.
#pragma once

#include "platform/win16.h"

enum {
    ID_BUTTON_GROUP = 100,
    ID_FIRST_BUTTON_CHOICE = 400, // button i (0 to 11) is 400 + i
    ID_LAST_BUTTON_CHOICE = 411,
    ID_LABEL_TITLE = 113,
    ID_LABEL_EDIT = 434,
    ID_PROGRAM_EDIT = 435,
    ID_PROGRAM_TITLE = 116,
    ID_ARGUMENTS_EDIT = 436,
    ID_FIRST_ARG_MODE = 430, // ArgMode m is 430 + m
    ID_LAST_ARG_MODE = 433,
    ID_ARGUMENTS_GROUP = 123,
    ID_SET_INI = 437,
    ID_LOAD_INI = 438,
    ID_GROUP_SCROLL = 127,
    ID_GROUP_BOX = 128,
    ID_EDITED_PANEL_NUMBER = 129,
    ID_HOTKEY_GROUP = 130,
    ID_USE_HOTKEY = 500,
    ID_MAX_GROUP_BOX = 137,
    ID_PANEL_COUNT_SCROLL = 138,
    ID_PANEL_COUNT = 139,
    ID_PANEL_NAME_EDIT = 140,
    ID_HOTKEYS_TITLE = 141,
    ID_HOTKEY_TEXT = 142,
    ID_PROGRAM_HOTKEYS = 143,
};

extern const DialogTemplate CUSTOMDLG_TEMPLATE;
