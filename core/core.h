// What every part of the library shares beside the state record: the one notice, the
// panel count, fresh panels and the one way the hotkey table changes.
#pragma once

#include "core/state.h"

// A message box with the caption "Alert", owned by the bar (none while there is no bar).
void ShowAlert(LPCSTR text);

// The stored PANEL_COUNT_KEY text into text, of its size; false when it is missing.
bool ReadPanelCountText(LPSTR text);
// The panel count a bar uses from that text: one above 99 is stored as 2 again, and is 2.
uint16_t TakePanelCount(LPCSTR text);
void WritePanelCount(uint16_t count); // through valueBuffer
void WriteFreshPanelCount(void);

// Every key of the panel gets its fresh value, and its row of the hotkey table is cleared;
// the table file is not written. Only panels that have a row of the table are written.
void WriteFreshPanel(int16_t panel);

// The only writer of HotkeyTable: the hook indexes the table anew before its next match.
void SetHotkeyEntry(int row, int button, HotkeyEntry entry);
