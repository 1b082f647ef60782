// The hotkey table file: the panel count, then the table, in the layout of
// settings/hotkey_table_shape.h, whatever the byte order of this machine.
#pragma once

#include "core/state.h"

// From offset 0: the count (panelCount) and the whole table. Never shortens the file.
void WriteHotkeyTableFile(HFILE file);
// The count at the head of the file into storedPanelCount; false when it is not there.
bool ReadStoredPanelCount(HFILE file);
// The table from the current offset; a short file fills only what it holds.
void ReadHotkeyTableBody(HFILE file);
