// Requests from outside the bar (the host's control socket and signals), carried by the
// bar's private messages. A request is refused while the bar is disabled: one of its
// dialogs is open and edits or uses the panel.
#include "bar/bar.h"
#include "core/core.h"
#include "hotkeys/hotkeys.h"
#include "launch/launch.h"
#include "resources/panbar.h"

namespace {

bool Serviceable(HWND bar, WPARAM panel) {
    return IsWindowEnabled(bar) && panel >= 1 && panel <= g_state.panelCount;
}

} // namespace

// The bar keeps showing its panel: the press borrows currentPanel only for the launch,
// unless something inside the launch (a hotkey) moved it meanwhile.
BOOL PressFromOutside(HWND bar, WPARAM panel, LPARAM button) {
    if (!Serviceable(bar, panel) || button < 1 || button > HOTKEY_BUTTONS) {
        return FALSE;
    }
    const int16_t shown = g_state.currentPanel;
    g_state.currentPanel = static_cast<int16_t>(panel);
    LaunchButton(bar, static_cast<WORD>(BUTTON_NUMBER_BASE + button));
    if (g_state.currentPanel == static_cast<int16_t>(panel)) {
        g_state.currentPanel = shown;
    }
    return TRUE;
}

// The dialog starts on the panel and button the user pointed at; after it the bar shows
// currentPanel as after "Custom Defs".
BOOL ConfigureFromOutside(HWND bar, WPARAM panel, LPARAM button) {
    if (!Serviceable(bar, panel) || button < 1 || button > HOTKEY_BUTTONS) {
        return FALSE;
    }
    g_state.currentPanel = static_cast<int16_t>(panel);
    g_state.selectedButton = static_cast<uint16_t>(button - 1);
    SendMessage(bar, WM_COMMAND, ID_CUSTOM_DEFS, 0);
    return TRUE;
}

BOOL ShowPanelFromOutside(HWND bar, WPARAM panel) {
    if (!Serviceable(bar, panel)) {
        return FALSE;
    }
    g_state.currentPanel = static_cast<int16_t>(panel);
    ShowPanel(bar);
    return TRUE;
}

// The panel count is read again as a new bar reads it, but a missing one is not the first
// run: the file was there when the bar opened, so nothing is created behind the user.
BOOL ReloadFromOutside(HWND bar) {
    if (!IsWindowEnabled(bar)) {
        return FALSE;
    }
    if (!ReadPanelCountText(g_state.valueBuffer)) {
        return FALSE;
    }
    g_state.panelCount = TakePanelCount(g_state.valueBuffer);
    if (g_state.currentPanel < 1 || g_state.currentPanel > g_state.panelCount) {
        g_state.currentPanel = 1;
    }
    RebuildHotkeyTable();
    ShowPanel(bar);
    return TRUE;
}

BOOL BarStatus(void) {
    return MAKELONG(g_state.currentPanel, g_state.panelCount);
}
