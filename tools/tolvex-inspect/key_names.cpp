// Hotkey names exactly as the library's capture dialog shows them; the key-name strings
// are read from the library's own string table.
#include "inspect.h"
#include "platform/apps/hotkey_names.h"

namespace inspect {
namespace {
HINSTANCE g_library = 0;
} // namespace

void LoadKeyNames() {
    if (g_library == 0) {
        g_library = LoadLibrary("TOLVEX");
    }
}

bool KeyNamesNothing(uint16_t key) {
    return tolvex::apps::KeyNamesNothing(key);
}

std::string HotkeyName(uint16_t key, uint16_t modifiers) {
    return tolvex::apps::HotkeyName(key, modifiers, g_library);
}

} // namespace inspect
