// The text a user sees for a hotkey: modifier words, then the key's name.
#include "core/tolvex.h"

namespace {

enum { KEY_NAME_SIZE = 79 };

struct ModifierWord {
    uint16_t flag;
    LPCSTR word;
};

// Always in this order, whatever order the bits come in.
const ModifierWord MODIFIER_WORDS[] = {
    {MOD_ALT, "Alt "}, {MOD_CTRL, "Ctl "}, {MOD_SHIFT, "Shift "}};

// Key ranges whose names come from the string table, and where each range starts in it.
struct NamedRange {
    uint16_t first;
    uint16_t last;
    UINT idOffset;
};

const NamedRange STRING_RANGES[] = {{1, 47, 536}, {96, 144, 487}};

bool IsBetween(uint16_t key, uint16_t first, uint16_t last) {
    return key >= first && key <= last;
}

bool IsOneCharacterKey(uint16_t key) {
    return IsBetween(key, 48, 57) || IsBetween(key, 65, 90);
}

const NamedRange* StringRangeOf(uint16_t key) {
    for (const NamedRange& range : STRING_RANGES) {
        if (IsBetween(key, range.first, range.last)) {
            return &range;
        }
    }
    return nullptr;
}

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
    } else if (const NamedRange* range = StringRangeOf(key)) {
        AppendStringName(text, key + range->idOffset, instance);
    } else {
        lstrcpy(text, "None");
    }
    return 1;
}
