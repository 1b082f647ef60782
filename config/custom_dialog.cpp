// The configuration dialog CUSTOMDLG. While it is open the hotkey hook is removed and
// the hotkey table file is held open for "&Set INI".
#include "config/config_dialog.h"
#include "core/tolvex.h"

namespace {

// Opens with the hotkey hook out, so a hotkey cannot fire while its entry is being edited;
// CloseConfigDialog installs the hook again for both OK and Cancel.
BOOL OpenConfigDialog(HWND dialog) {
    REMOVEHOTKEYHOOK();
    g_state.hookInstalled = 0;
    RefreshAll(dialog);
    OFSTRUCT info;
    // A failed open leaves HFILE_ERROR here and the dialog still opens; WriteTableFile and
    // CloseConfigDialog test for that value before they use the handle.
    g_state.configTableFile = OpenFile(g_state.tableFilePath, &info, OF_READWRITE);
    return TRUE;
}

bool IsBetween(WPARAM id, WPARAM first, WPARAM last) {
    return id >= first && id <= last;
}

BOOL OnCommand(HWND dialog, WPARAM id, LPARAM lParam) {
    // Both ranges are tested ahead of the switch because the handlers turn an id into an index by
    // subtracting the first id of its range, so an id from outside would give a wrong index.
    if (IsBetween(id, ID_FIRST_BUTTON_CHOICE, ID_LAST_BUTTON_CHOICE)) {
        return ChooseButton(dialog, id);
    }
    if (IsBetween(id, ID_FIRST_ARG_MODE, ID_LAST_ARG_MODE)) {
        return ChooseArgMode(dialog, id);
    }
    switch (id) {
    case IDOK: return CloseConfigDialog(dialog, IDOK);
    case IDCANCEL: return CloseConfigDialog(dialog, IDCANCEL);
    // The high word of lParam is the notification code; StorePanelName acts on EN_KILLFOCUS alone.
    case ID_PANEL_NAME_EDIT: return StorePanelName(dialog, HIWORD(lParam));
    case ID_SET_INI: return SaveSelectedButton(dialog);
    case ID_LOAD_INI: return ReloadSelectedButton(dialog);
    case ID_USE_HOTKEY: return ToggleUseHotkey(dialog);
    case ID_PROGRAM_HOTKEYS: return ProgramSelectedHotkey(dialog);
    default: return FALSE;
    }
}

} // namespace

BOOL SETCUSTOMPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OpenConfigDialog(dialog);
    // Here wParam is the scroll code and the high word of lParam the scroll bar's window, which
    // tells the two bars apart.
    case WM_VSCROLL: return StepWithScrollBar(dialog, wParam, HIWORD(lParam));
    case WM_COMMAND: return OnCommand(dialog, wParam, lParam);
    default: return FALSE;
    }
}
