// The hotkey table file "tl.tl": the panel count, then the table, every word
// little-endian, whatever the byte order of this machine.
#pragma once

#include "core/state.h"

enum {
    TABLE_COUNT_BYTES = 2,
    TABLE_BODY_BYTES = HOTKEY_ROWS * HOTKEY_BUTTONS * 3 * 2,
    TABLE_FILE_BYTES = TABLE_COUNT_BYTES + TABLE_BODY_BYTES, // 7202
};

// From offset 0: the count (panelCount) and the whole table. Never shortens the file.
void WriteHotkeyTableFile(HFILE file);
// The count at the head of the file into storedPanelCount; false when it is not there.
bool ReadStoredPanelCount(HFILE file);
// The table from the current offset; a short file fills only what it holds.
void ReadHotkeyTableBody(HFILE file);
