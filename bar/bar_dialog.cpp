// BUTDLGPROC: the bar's dialog procedure. The bar keeps no data of its own; everything
// lives in g_state, and every label is read from the settings file when shown.
#include "bar/bar.h"
#include "bar/bar_messages.h"
#include "core/core.h"
#include "core/scratch_buffers.h"
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "launch/launch.h"
#include "resources/panbar.h"
#include "settings/settings_schema.h"

namespace {

// The first run: the panel count and fresh panels 1 to that count.
void CreateSettingsFile() {
    ShowAlert(SETTINGS_FILE_NOTICE);
    WriteFreshPanelCount();
    for (int16_t panel = 1; panel <= FRESH_PANEL_COUNT; ++panel) {
        WriteFreshPanel(panel);
    }
    g_state.currentPanel = 1;
}

// The stored text in valueBuffer, or after the first run the text it stored.
LPCSTR PanelCountText() {
    if (ReadPanelCountText(g_state.valueBuffer)) {
        return g_state.valueBuffer;
    }
    CreateSettingsFile();
    return PANEL_COUNT_KEY.fresh;
}

void FillNewBar(HWND bar) {
    g_state.panelCount = TakePanelCount(PanelCountText());
    LoadHotkeyTable();
    ShowPanel(bar);
}

// The notices of a missing file run a message loop while the bar is being made. Until
// it has been filled the bar is neither seen nor used: "Custom Defs" would configure a
// settings file that does not exist yet.
BOOL InitBar(HWND bar) {
    ShowWindow(bar, SW_HIDE);
    EnableWindow(bar, FALSE);
    FillNewBar(bar);
    EnableWindow(bar, TRUE);
    ShowWindow(bar, SW_SHOWNORMAL);
    return TRUE;
}

bool InRange(int16_t panel) {
    return panel >= 1 && panel <= g_state.panelCount;
}

// The arrows wrap at the ends of 1..panelCount. A panel outside that range (a count
// lowered by hand, or a count of 0) is brought back into it by either arrow.
int16_t NextPanel(int16_t panel) {
    if (!InRange(panel) || panel == g_state.panelCount) {
        return 1;
    }
    return static_cast<int16_t>(panel + 1);
}

int16_t PreviousPanel(int16_t panel) {
    if (!InRange(panel) || panel == 1) {
        return g_state.panelCount >= 1 ? static_cast<int16_t>(g_state.panelCount) : 1;
    }
    return static_cast<int16_t>(panel - 1);
}

BOOL StepPanel(HWND bar, WPARAM scrollCode) {
    if (scrollCode != SB_LINEUP && scrollCode != SB_LINEDOWN) {
        return TRUE;
    }
    g_state.currentPanel = scrollCode == SB_LINEUP ? NextPanel(g_state.currentPanel)
                                                   : PreviousPanel(g_state.currentPanel);
    ShowPanel(bar);
    return TRUE;
}

// The dialog is owned by the host window, so only the host is disabled while it runs.
// The bar is disabled too: a second "Custom Defs" would nest a second dialog, and a
// button or an arrow would change the panel and the mode being edited.
BOOL RunConfiguration(HWND bar) {
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetProcAddress(g_state.instance, "SetCustomProc"));
    const BOOL wasDisabled = EnableWindow(bar, FALSE);
    DialogBox(g_state.instance, "CUSTOMDLG", g_state.ownerWindow, proc);
    if (!IsWindow(bar)) {
        return TRUE;
    }
    EnableWindow(bar, !wasDisabled);
    if (LibraryStarted()) {
        ShowPanel(bar);
    }
    return TRUE;
}

BOOL OnCommand(HWND bar, WPARAM id) {
    if (id == ID_CUSTOM_DEFS) {
        return RunConfiguration(bar);
    }
    if (id >= ID_FIRST_BAR_BUTTON && id <= ID_LAST_BAR_BUTTON) {
        LaunchButton(bar, id);
        return TRUE;
    }
    return FALSE;
}

// The bar is destroyed, not only ended, so that it takes no further message and a
// second Close cannot post a second command 200.
BOOL CloseBar(HWND bar) {
    EndDialog(bar, 1);
    PostMessage(g_state.ownerWindow, WM_COMMAND, BAR_CLOSED_COMMAND, 0);
    DestroyWindow(bar);
    return TRUE;
}

void ForgetBar(HWND bar) {
    if (g_state.barWindow == bar) {
        g_state.barWindow = 0;
    }
}

// A bar that outlived BUTOUT has no buffers to work in: it only closes.
bool CanWork(UINT message) {
    return LibraryStarted() || message == WM_CLOSE || message == WM_DESTROY;
}

} // namespace

BOOL BUTDLGPROC(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!CanWork(message)) {
        return message == WM_VSCROLL || message == BAR_QUIET_MESSAGE;
    }
    switch (message) {
    case WM_INITDIALOG: return InitBar(bar);
    case WM_COMMAND: return OnCommand(bar, wParam);
    case WM_VSCROLL: return StepPanel(bar, wParam);
    case WM_CLOSE: return CloseBar(bar);
    case WM_DESTROY: ForgetBar(bar); return FALSE;
    case BAR_QUIET_MESSAGE: return TRUE;
    case BAR_PRESS_MESSAGE: return PressFromOutside(bar, wParam, lParam);
    case BAR_SHOW_PANEL_MESSAGE: return ShowPanelFromOutside(bar, wParam);
    case BAR_CONFIGURE_MESSAGE: return ConfigureFromOutside(bar, wParam, lParam);
    case BAR_RELOAD_MESSAGE: return ReloadFromOutside(bar);
    case BAR_STATUS_MESSAGE: return BarStatus();
    default: return FALSE;
    }
}
