// Byte layout of the hotkey table file. Words are taken apart and put together here
// byte by byte, so that the file never depends on how HotkeyEntry lies in memory.
#include "hotkeys/table_file.h"

#include "core/core.h"
#include "settings/hotkey_table_shape.h"

namespace {

enum { ENTRY_BYTES = ENTRY_WORDS * 2 };

// The words of an entry in file order: enabled, key, modifiers.
uint16_t HotkeyEntry::*const ENTRY_FIELDS[ENTRY_WORDS] = {&HotkeyEntry::enabled, &HotkeyEntry::key,
                                                          &HotkeyEntry::modifiers};

const HotkeyEntry& EntryAt(int slot) {
    return g_state.HotkeyTable[slot / HOTKEY_BUTTONS][slot % HOTKEY_BUTTONS];
}

void PutWord(BYTE* at, uint16_t word) {
    at[0] = static_cast<BYTE>(word & 0xFF);
    at[1] = static_cast<BYTE>(word >> 8);
}

// The first `length` bytes of an entry's bytes over the entry; the rest stays.
HotkeyEntry PatchedEntry(HotkeyEntry entry, const BYTE* bytes, UINT length) {
    for (UINT i = 0; i < length; ++i) {
        uint16_t& word = entry.*ENTRY_FIELDS[i / 2];
        word = i % 2 == 0 ? static_cast<uint16_t>((word & 0xFF00) | bytes[i])
                          : static_cast<uint16_t>((word & 0x00FF) | bytes[i] << 8);
    }
    return entry;
}

} // namespace

void WriteHotkeyTableFile(HFILE file) {
    BYTE count[TABLE_COUNT_BYTES];
    PutWord(count, g_state.panelCount);
    BYTE body[TABLE_BODY_BYTES];
    for (int slot = 0; slot < HOTKEY_ROWS * HOTKEY_BUTTONS; ++slot) {
        for (int word = 0; word < ENTRY_WORDS; ++word) {
            PutWord(body + slot * ENTRY_BYTES + 2 * word, EntryAt(slot).*ENTRY_FIELDS[word]);
        }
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
    for (UINT at = 0; at < read; at += ENTRY_BYTES) {
        const int slot = static_cast<int>(at / ENTRY_BYTES);
        const UINT length = read - at < ENTRY_BYTES ? read - at : UINT{ENTRY_BYTES};
        SetHotkeyEntry(slot / HOTKEY_BUTTONS, slot % HOTKEY_BUTTONS,
                       PatchedEntry(EntryAt(slot), body + at, length));
    }
}
