// The two scroll bars: "Group" steps the edited panel with wrap-around, "Max Group"
// steps the panel count between 2 and 99 and beeps at either end.
#include "config/config_dialog.h"

namespace {

enum { MIN_PANEL_COUNT = 2 };

void StepEditedPanel(WPARAM code) {
    if (code == SB_LINEUP) {
        // Testing with >= also catches a panel beyond the count: with a count of 5, a step up from
        // 5 or from 7 gives 1, and a step down from 1 gives 5.
        bool atEnd = g_state.currentPanel >= (int)g_state.panelCount;
        g_state.currentPanel = atEnd ? 1 : g_state.currentPanel + 1;
    } else {
        bool atStart = g_state.currentPanel <= 1;
        g_state.currentPanel = atStart ? g_state.panelCount : g_state.currentPanel - 1;
    }
}

void RaisePanelCount() {
    if (g_state.panelCount >= MAX_PANELS) {
        MessageBeep(1);
        g_state.panelCount = MAX_PANELS;
    } else {
        g_state.panelCount++;
    }
}

void LowerPanelCount() {
    if (g_state.panelCount <= MIN_PANEL_COUNT) {
        MessageBeep(1);
        g_state.panelCount = MIN_PANEL_COUNT;
    } else if (g_state.panelCount > MAX_PANELS) {
        // A count above the limit drops straight to it without a beep: 120 becomes 99, not 119.
        g_state.panelCount = MAX_PANELS;
    } else {
        g_state.panelCount--;
    }
    // The edited panel must stay within the count: lowering 8 to 7 while panel 8 is edited moves
    // the edit to panel 7.
    if ((int)g_state.panelCount < g_state.currentPanel) {
        g_state.currentPanel = g_state.panelCount;
    }
}

} // namespace

BOOL StepWithScrollBar(HWND dialog, WPARAM code, HWND scrollBar) {
    // Other scroll codes, such as the end of a scroll, count as handled but must not reach
    // RefreshAll, which would replace unsaved text in the fields.
    if (code != SB_LINEUP && code != SB_LINEDOWN) {
        return TRUE;
    }
    if (scrollBar == GetDlgItem(dialog, ID_GROUP_SCROLL)) {
        StepEditedPanel(code);
    } else if (code == SB_LINEUP) {
        // Up raises the count; any scroll bar other than "Group" is taken for "Max Group".
        RaisePanelCount();
    } else {
        LowerPanelCount();
    }
    // Fields are read again from the settings file, so edits not yet saved are lost, and a panel
    // without a first button is written fresh.
    RefreshAll(dialog);
    return TRUE;
}
