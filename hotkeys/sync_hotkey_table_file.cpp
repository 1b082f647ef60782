// SyncHotkeyTableFile: what a reload of the bar does to the table file, for a program that
// changed a hotkey while no bar runs, and the file a bar's start makes when there is none.
// The scratch buffers are borrowed for the time.
#include "core/core.h"
#include "core/scratch_buffers.h"
#include "hotkeys/hotkeys.h"

namespace {

enum { DOS_FILE_NOT_FOUND = 2 };

bool TableFileMissing(void) {
    OFSTRUCT info;
    HFILE file = OpenFile(g_state.tableFilePath, &info, OF_READ);
    if (file != HFILE_ERROR) {
        _lclose(file);
        return false;
    }
    return info.nErrCode == DOS_FILE_NOT_FOUND;
}

} // namespace

BOOL SyncHotkeyTableFile(void) {
    const bool borrowed = !LibraryStarted();
    if (borrowed && !AllocateScratchBuffers()) {
        return FALSE;
    }
    const BOOL counted = ReadPanelCountText(g_state.valueBuffer);
    if (counted) {
        g_state.panelCount = TakePanelCount(g_state.valueBuffer);
        SetTableFilePath();
        if (TableFileMissing()) {
            BuildHotkeyTable();
            CreateHotkeyTableFile();
        } else {
            RebuildHotkeyTable();
        }
    }
    if (borrowed) {
        ReleaseScratchBuffers();
    }
    return counted;
}
