// SetHotkeyEntry: every change of the hotkey table comes through here, so that the hook's
// index of it can never be out of date.
#include "core/core.h"

void SetHotkeyEntry(int row, int button, HotkeyEntry entry) {
    g_state.HotkeyTable[row][button] = entry;
    g_state.hotkeyIndexStale = 1;
}
