// Control ids of the bar PANBAR and the command it posts to the host when it closes.
#pragma once

enum {
    ID_CUSTOM_DEFS = 1537,
    ID_FIRST_BAR_BUTTON = 1540, // button i of the panel (0 to 11) is 1540 + i
    ID_LAST_BAR_BUTTON = 1551,
    BUTTON_NUMBER_BASE = 1539, // button number in the settings keys: id - 1539
    ID_PANEL_SCROLL = 176,
    ID_PANEL_NUMBER = 178,
    ID_GROUP_LABEL = 115,
    ID_PANEL_NAME = 116,
    BAR_CLOSED_COMMAND = 200,
    BAR_QUIET_MESSAGE = 1025,
};
