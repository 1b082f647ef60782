// Hotkey names exactly as the library's FormatHotkeyName builds them; the key-name strings
// are read from the library's own string table.
#include "resources/key_names.h"
#include "inspect.h"
#include "platform/win16.h"

namespace inspect {
namespace {

HINSTANCE g_library = 0;

std::string StringName(unsigned id, uint16_t key) {
    if (g_library < 32) {
        return "<key " + std::to_string(key) + ">"; // library not found: say the code
    }
    char name[KEY_NAME_SIZE] = "";
    LoadString(g_library, UINT(id), name, sizeof name);
    return name;
}

} // namespace

void LoadKeyNames() {
    if (g_library == 0) {
        g_library = LoadLibrary("TOLVEX");
    }
}

bool KeyNamesNothing(uint16_t key) {
    return !IsOneCharacterKey(key) && !KeyNameRangeOf(key);
}

std::string HotkeyName(uint16_t key, uint16_t modifiers) {
    if (KeyNamesNothing(key)) {
        return NO_KEY_NAME;
    }
    std::string text;
    for (const ModifierWord& modifier : MODIFIER_WORDS) {
        if (modifiers & modifier.flag) {
            text += modifier.word;
        }
    }
    if (IsOneCharacterKey(key)) {
        return text + char(key);
    }
    return text + StringName(KeyNameRangeOf(key)->idOffset + key, key);
}

} // namespace inspect
