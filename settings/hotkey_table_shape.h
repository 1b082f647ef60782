// The hotkey table and its file: rows, buttons, the entry and its modifier bits, the byte
// layout of the file, and which entries can ever win a keystroke. Pure data and
// arithmetic, so that the platform and the tools include it as the library does.
#pragma once

#include <cstdint>

// Row 0 is never scanned; rows 1 to 99 are the panels.
enum { HOTKEY_ROWS = 100, HOTKEY_BUTTONS = 12, MAX_PANELS = 99 };

// ModifierFlags
enum { MOD_ALT = 1, MOD_SHIFT = 2, MOD_CTRL = 4, MODIFIER_BITS = MOD_ALT | MOD_SHIFT | MOD_CTRL };

struct HotkeyEntry {
    uint16_t enabled;
    uint16_t key;
    uint16_t modifiers;
    bool operator==(const HotkeyEntry&) const = default;
};

// The file: the panel count, then the table row by row, button by button, each entry as
// enabled, key, modifiers; every word little-endian.
enum {
    ENTRY_WORDS = 3,
    TABLE_COUNT_BYTES = 2,
    TABLE_BODY_BYTES = HOTKEY_ROWS * HOTKEY_BUTTONS * ENTRY_WORDS * 2,
    TABLE_FILE_BYTES = TABLE_COUNT_BYTES + TABLE_BODY_BYTES, // 7202
};

// The hook scans panels 1 to the panel count, buttons in order, and the first enabled
// entry of the key whose modifiers are all held wins. An entry tests only the modifiers it
// names, so an earlier enabled entry of the same key with a subset of the later one's
// modifiers wins every keystroke that the later one would match: the later never fires.
constexpr bool Shadows(const HotkeyEntry& earlier, const HotkeyEntry& later) {
    const int needed = earlier.modifiers & MODIFIER_BITS;
    return earlier.enabled != 0 && earlier.key == later.key && (needed & ~later.modifiers) == 0;
}
