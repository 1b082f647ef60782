// SyncHotkeyTableFile: what a reload of the bar does to the table file, for a program that
// changed a hotkey while no bar runs. The scratch buffers are borrowed for the time.
#include "core/core.h"
#include "core/scratch_buffers.h"
#include "hotkeys/hotkeys.h"

BOOL SyncHotkeyTableFile(void) {
    const bool borrowed = !LibraryStarted();
    if (borrowed && !AllocateScratchBuffers()) {
        return FALSE;
    }
    const BOOL counted = ReadPanelCountText(g_state.valueBuffer);
    if (counted) {
        g_state.panelCount = TakePanelCount(g_state.valueBuffer);
        SetTableFilePath();
        RebuildHotkeyTable();
    }
    if (borrowed) {
        ReleaseScratchBuffers();
    }
    return counted;
}
