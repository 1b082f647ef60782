// Hotkey names exactly as the library's FormatHotkeyName builds them; the key-name strings
// are read from the library's own string table.
#include "inspect.h"
#include "platform/win16.h"

namespace inspect {
namespace {

HINSTANCE g_library = 0;

struct NamedRange {
    uint16_t first;
    uint16_t last;
    unsigned idOffset;
};
const NamedRange STRING_RANGES[] = {{1, 47, 536}, {96, 144, 487}};

const NamedRange* StringRangeOf(uint16_t key) {
    for (const NamedRange& range : STRING_RANGES) {
        if (key >= range.first && key <= range.last) {
            return &range;
        }
    }
    return nullptr;
}

bool IsOneCharacterKey(uint16_t key) {
    return (key >= 48 && key <= 57) || (key >= 65 && key <= 90);
}

std::string StringName(unsigned id, uint16_t key) {
    if (g_library < 32) {
        return "<key " + std::to_string(key) + ">"; // library not found: say the code
    }
    char name[79] = "";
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
    return !IsOneCharacterKey(key) && !StringRangeOf(key);
}

std::string HotkeyName(uint16_t key, uint16_t modifiers) {
    if (KeyNamesNothing(key)) {
        return "None";
    }
    std::string text;
    if (modifiers & MOD_ALT) {
        text += "Alt ";
    }
    if (modifiers & MOD_CTRL) {
        text += "Ctl ";
    }
    if (modifiers & MOD_SHIFT) {
        text += "Shift ";
    }
    if (IsOneCharacterKey(key)) {
        return text + char(key);
    }
    return text + StringName(StringRangeOf(key)->idOffset + key, key);
}

} // namespace inspect
