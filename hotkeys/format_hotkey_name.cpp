// The text a user sees for a hotkey: modifier words, then the key's name.
#include "hotkeys/hotkeys.h"
#include "resources/key_names.h"

namespace {

void AppendModifierWords(LPSTR text, uint16_t modifiers) {
    for (const ModifierWord& modifier : MODIFIER_WORDS) {
        if (modifiers & modifier.flag) {
            lstrcat(text, modifier.word);
        }
    }
}

// A missing or empty string adds nothing.
void AppendStringName(LPSTR text, UINT id, HINSTANCE instance) {
    char name[KEY_NAME_SIZE] = "";
    if (LoadString(instance, id, name, KEY_NAME_SIZE) > 0) {
        lstrcat(text, name);
    }
}

} // namespace

int FormatHotkeyName(LPSTR text, uint16_t key, uint16_t modifiers, HINSTANCE instance) {
    text[0] = '\0';
    AppendModifierWords(text, modifiers);
    if (IsOneCharacterKey(key)) {
        wsprintf(g_state.keyBuffer, "%c", key);
        lstrcat(text, g_state.keyBuffer);
    } else if (const KeyNameRange* range = KeyNameRangeOf(key)) {
        AppendStringName(text, key + range->idOffset, instance);
    } else {
        lstrcpy(text, NO_KEY_NAME);
    }
    return 1;
}
