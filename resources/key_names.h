// The key-name strings, which keys have a one-character name or a string, and the words
// of the modifiers: a hotkey's name is its modifier words, then its key's name.
#pragma once

#include "platform/win16.h"
#include "settings/hotkey_table_shape.h"

#include <cstdint>

enum { KEY_NAME_SIZE = 79 }; // the longest string, terminator included

struct ModifierWord {
    uint16_t flag;
    const char* word;
};

// Always in this order, whatever order the bits come in.
inline constexpr ModifierWord MODIFIER_WORDS[] = {
    {MOD_ALT, "Alt "}, {MOD_CTRL, "Ctl "}, {MOD_SHIFT, "Shift "}};

// The name of a key that has none, without its modifier words.
inline constexpr char NO_KEY_NAME[] = "None";

// A string's id is key + idOffset.
struct KeyNameRange {
    uint16_t first;
    uint16_t last;
    UINT idOffset;
};

inline constexpr KeyNameRange KEY_NAME_RANGES[] = {{1, 47, 536}, {96, 144, 487}};

// Digits and letters are named by their own character.
constexpr bool IsOneCharacterKey(uint16_t key) {
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
}

constexpr const KeyNameRange* KeyNameRangeOf(uint16_t key) {
    for (const KeyNameRange& range : KEY_NAME_RANGES) {
        if (key >= range.first && key <= range.last) {
            return &range;
        }
    }
    return nullptr;
}

extern const StringResource KEY_NAME_STRINGS[];
extern const size_t KEY_NAME_STRING_COUNT;
