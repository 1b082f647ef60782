// What the bar and its host say to each other: the command the bar posts to the host when
// it closes, and the private messages through which the host hands the bar requests from
// outside.
#pragma once

enum {
    BAR_CLOSED_COMMAND = 200,
    BAR_QUIET_MESSAGE = 1025,
    // wParam panel, lParam button 1 to 12: started as a click on it would be; result 1,
    // 0 when refused (no such panel, or the bar is busy with one of its dialogs).
    BAR_PRESS_MESSAGE = 1026,
    BAR_SHOW_PANEL_MESSAGE = 1027, // wParam panel; result 1, 0 when refused
    // The settings read again and the hotkey table rebuilt, as the configuration dialog's
    // closing does; result 1, 0 when refused (busy, or no panel count in the file).
    BAR_RELOAD_MESSAGE = 1028,
    BAR_STATUS_MESSAGE = 1029, // result MAKELONG(currentPanel, panelCount)
    // wParam panel, lParam button 1 to 12: the configuration dialog on that panel and
    // button, as "Custom Defs" opens it; result 1, 0 when refused as a press is.
    BAR_CONFIGURE_MESSAGE = 1030,
};
