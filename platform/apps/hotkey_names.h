// Hotkey names as the library's hotkey capture dialog shows them ("Ctl Shift F9"), for the
// programs around the library; the key-name strings come from the library's own table.
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <string>

namespace tolvex::apps {

// library: the loaded TOLVEX module; below 32 (not loaded), keys whose names are strings
// of its table are named by their code.
std::string HotkeyName(uint16_t key, uint16_t modifiers, HINSTANCE library);
// A key that the name table does not know: its name is "None".
bool KeyNamesNothing(uint16_t key);

} // namespace tolvex::apps
