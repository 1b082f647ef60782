// LoadHotkeyTable: the table from "tl.tl" when the file records panelCount; otherwise
// built from the settings file and the file created anew.
#include "core/tolvex.h"
#include "hotkeys/table_file.h"

namespace {

enum { WINDOWS_DIRECTORY_SIZE = 128 };

const char TABLE_FILE_NOTICE[] = "TL.TL File Doesn't Exist, Ready To Create";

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

void CreateTableFile() {
    OFSTRUCT info;
    HFILE file = OpenFile(g_state.tableFilePath, &info, OF_CREATE);
    if (file == HFILE_ERROR) {
        return;
    }
    WriteHotkeyTableFile(file);
    _lclose(file);
}

} // namespace

int LoadHotkeyTable(void) {
    GetWindowsDirectory(g_state.tableFilePath, WINDOWS_DIRECTORY_SIZE);
    lstrcat(g_state.tableFilePath, "\\tl.tl");
    if (LoadFittingTableFile()) {
        return 0;
    }
    ShowAlert(TABLE_FILE_NOTICE);
    BuildHotkeyTable();
    CreateTableFile();
    return 0;
}
