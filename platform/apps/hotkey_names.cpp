/*
 * Composes a hotkey's display text: the modifier words in the order of their table, then the key,
 * either as its own character or as a string loaded from the library.
 */
#include "platform/apps/hotkey_names.h"

#include "resources/key_names.h"

namespace tolvex::apps {
namespace {

std::string StringName(unsigned id, uint16_t key, HINSTANCE library) {
    if (library < 32)
        return "<key " + std::to_string(key) + ">";
    char name[KEY_NAME_SIZE] = "";
    LoadString(library, UINT(id), name, sizeof name);
    return name;
}

} // namespace

bool KeyNamesNothing(uint16_t key) {
    return !IsOneCharacterKey(key) && !KeyNameRangeOf(key);
}

std::string HotkeyName(uint16_t key, uint16_t modifiers, HINSTANCE library) {
    // Has to come first: the last line dereferences KeyNameRangeOf's result, which is null for the
    // keys turned away here. Modifiers are dropped with them.
    if (KeyNamesNothing(key))
        return NO_KEY_NAME;
    std::string text;
    for (const ModifierWord& modifier : MODIFIER_WORDS)
        if (modifiers & modifier.flag)
            text += modifier.word;
    if (IsOneCharacterKey(key))
        return text + char(key);
    return text + StringName(KeyNameRangeOf(key)->idOffset + key, key, library);
}

} // namespace tolvex::apps
