// Byte layout of the hotkey table file. Words are taken apart and put together here
// byte by byte, so that the file never depends on how HotkeyEntry lies in memory.
#include "hotkeys/table_file.h"

#include "core/tolvex.h"

namespace {

enum { WORDS_PER_ENTRY = 3 };

// Word index of the body: row by row, button by button, enabled, key, modifiers.
uint16_t& TableWord(int index) {
    const int entry = index / WORDS_PER_ENTRY;
    HotkeyEntry& at = g_state.HotkeyTable[entry / HOTKEY_BUTTONS][entry % HOTKEY_BUTTONS];
    switch (index % WORDS_PER_ENTRY) {
    case 0: return at.enabled;
    case 1: return at.key;
    default: return at.modifiers;
    }
}

void PutWord(BYTE* at, uint16_t word) {
    at[0] = static_cast<BYTE>(word & 0xFF);
    at[1] = static_cast<BYTE>(word >> 8);
}

} // namespace

void WriteHotkeyTableFile(HFILE file) {
    BYTE count[TABLE_COUNT_BYTES];
    PutWord(count, g_state.panelCount);
    BYTE body[TABLE_BODY_BYTES];
    for (int word = 0; word < TABLE_BODY_BYTES / 2; ++word) {
        PutWord(body + 2 * word, TableWord(word));
    }
    _llseek(file, 0, 0);
    _lwrite(file, count, TABLE_COUNT_BYTES);
    _lwrite(file, body, TABLE_BODY_BYTES);
}

bool ReadStoredPanelCount(HFILE file) {
    BYTE count[TABLE_COUNT_BYTES] = {0, 0};
    const UINT read = _lread(file, count, TABLE_COUNT_BYTES);
    if (read != TABLE_COUNT_BYTES) {
        return false;
    }
    g_state.storedPanelCount = static_cast<uint16_t>(count[0] | count[1] << 8);
    return true;
}

void ReadHotkeyTableBody(HFILE file) {
    BYTE body[TABLE_BODY_BYTES];
    UINT read = _lread(file, body, TABLE_BODY_BYTES);
    if (read > TABLE_BODY_BYTES) {
        read = 0; // the platform's failure value
    }
    for (UINT i = 0; i < read; ++i) {
        uint16_t& word = TableWord(static_cast<int>(i / 2));
        word = i % 2 == 0 ? static_cast<uint16_t>((word & 0xFF00) | body[i])
                          : static_cast<uint16_t>((word & 0x00FF) | body[i] << 8);
    }
    IndexHotkeyTable();
}
