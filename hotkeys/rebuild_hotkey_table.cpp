// RebuildHotkeyTable: the table anew from the settings file, written over the existing
// table file in place. A missing file is not created here; the next bar does that.
#include "hotkeys/hotkeys.h"
#include "hotkeys/table_file.h"

void RebuildHotkeyTable(void) {
    OFSTRUCT info;
    HFILE file = OpenFile(g_state.tableFilePath, &info, OF_READWRITE);
    BuildHotkeyTable();
    if (file == HFILE_ERROR) {
        return;
    }
    WriteHotkeyTableFile(file);
    _lclose(file);
}
