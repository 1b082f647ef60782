/*
 * Turns a hotkey's key code and modifier bits into readable text. Digits and capital letters stand
 * for themselves, while the other known keys take their name from the library's string table, so
 * HotkeyName needs a loaded library for those.
 */
#include "platform/kernel/hotkey_names.h"

namespace tolvex {
namespace {

enum : uint16_t { NAME_ALT = 1, NAME_SHIFT = 2, NAME_CTRL = 4 };

struct NamedRange {
    uint16_t first;
    uint16_t last;
    unsigned idOffset;
};
const NamedRange STRING_RANGES[] = {{1, 47, 536}, {96, 144, 487}};

const NamedRange* StringRangeOf(uint16_t key) {
    for (const NamedRange& range : STRING_RANGES)
        if (key >= range.first && key <= range.last)
            return &range;
    return nullptr;
}

bool IsOneCharacterKey(uint16_t key) {
    return (key >= 48 && key <= 57) || (key >= 65 && key <= 90);
}

std::string StringName(unsigned id, uint16_t key, HINSTANCE library) {
    // Values below 32 are LoadLibrary's error codes, so the key's number stands in for the name.
    if (library < 32)
        return "<key " + std::to_string(key) + ">";
    char name[79] = "";
    LoadString(library, UINT(id), name, sizeof name);
    return name;
}

} // namespace

bool KeyNamesNothing(uint16_t key) {
    return !IsOneCharacterKey(key) && !StringRangeOf(key);
}

std::string HotkeyName(uint16_t key, uint16_t modifiers, HINSTANCE library) {
    if (KeyNamesNothing(key))
        return "None";
    std::string text;
    if (modifiers & NAME_ALT)
        text += "Alt ";
    if (modifiers & NAME_CTRL)
        text += "Ctl ";
    if (modifiers & NAME_SHIFT)
        text += "Shift ";
    if (IsOneCharacterKey(key))
        return text + char(key);
    // Never null here, as KeyNamesNothing turned such keys away; key 1 asks for string 537.
    return text + StringName(StringRangeOf(key)->idOffset + key, key, library);
}

} // namespace tolvex
