// LoadHotkeyTable: the table from the table file when the file records panelCount;
// otherwise built from the settings file and the file created anew.
#include "core/core.h"
#include "hotkeys/hotkeys.h"
#include "hotkeys/table_file.h"
#include "settings/settings_schema.h"

namespace {

const char TABLE_FILE_NAME[] = "\\" TABLE_FILE;

bool LoadFittingTableFile() {
    OFSTRUCT info;
    HFILE file = OpenFile(g_state.tableFilePath, &info, OF_READ);
    if (file == HFILE_ERROR) {
        return false;
    }
    const bool fits = ReadStoredPanelCount(file) && g_state.storedPanelCount == g_state.panelCount;
    if (fits) {
        ReadHotkeyTableBody(file);
    }
    _lclose(file);
    return fits;
}

} // namespace

void CreateHotkeyTableFile(void) {
    OFSTRUCT info;
    HFILE file = OpenFile(g_state.tableFilePath, &info, OF_CREATE);
    if (file == HFILE_ERROR) {
        return;
    }
    WriteHotkeyTableFile(file);
    _lclose(file);
}

// The directory may use all the room that tableFilePath leaves beside the name. One that
// does not fit comes back empty, and the file name alone would name the root of the current
// drive: then there is no path, and the table lives in memory only.
void SetTableFilePath(void) {
    const UINT room = sizeof g_state.tableFilePath - (sizeof TABLE_FILE_NAME - 1);
    const UINT length = GetWindowsDirectory(g_state.tableFilePath, room);
    if (length == 0 || length >= room) {
        g_state.tableFilePath[0] = '\0';
        return;
    }
    lstrcat(g_state.tableFilePath, TABLE_FILE_NAME);
}

int LoadHotkeyTable(void) {
    SetTableFilePath();
    if (LoadFittingTableFile()) {
        return 0;
    }
    ShowAlert(TABLE_FILE_NOTICE);
    BuildHotkeyTable();
    CreateHotkeyTableFile();
    return 0;
}
