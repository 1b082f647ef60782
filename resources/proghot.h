// The hotkey capture dialog PROGHOT: its template, control ids, and the command through
// which the capture hook hands the dialog a key (lParam: MAKELONG(key, modifiers)).
#pragma once

#include "platform/win16.h"

enum {
    ID_CAPTURE_TITLE = 100,
    ID_CAPTURED_HOTKEY = 205,
    ID_CAPTURED_GROUP = 139,
    CAPTURE_COMMAND = 1026,
};

extern const DialogTemplate PROGHOT_TEMPLATE;
