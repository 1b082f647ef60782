// The bar PANBAR: its template and control ids.
#pragma once

#include "platform/win16.h"

enum {
    ID_CUSTOM_DEFS = 1537,
    ID_FIRST_BAR_BUTTON = 1540, // button i of the panel (0 to 11) is 1540 + i
    ID_LAST_BAR_BUTTON = 1551,
    BUTTON_NUMBER_BASE = ID_FIRST_BAR_BUTTON - 1, // button number in the settings keys
    ID_PANEL_SCROLL = 176,
    ID_BAR_PANEL_NUMBER = 178,
    ID_GROUP_LABEL = 115,
    ID_BAR_PANEL_NAME = 116,
};

extern const DialogTemplate PANBAR_TEMPLATE;
