// Reading the hotkey table file outside the library, for the programs around it
// (tolvex-inspect, the compositor's bindings), in the layout of the table's shape.
#pragma once

#include "settings/hotkey_table_shape.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tolvex {

struct HotkeyTableFile {
    long long size = 0; // of the file, which may be longer or shorter than the table
    uint16_t count = 0; // the panel count as stored
    std::array<std::array<HotkeyEntry, HOTKEY_BUTTONS>, HOTKEY_ROWS> rows{};
};

// A short file fills what it holds (the rest stays zero), as the library's loader does;
// nullopt, with the reason, for a file that cannot be read, is not a plain file or is too
// short to hold a panel count.
std::optional<HotkeyTableFile> ReadHotkeyTableFile(const std::string& path, std::string* error);

} // namespace tolvex
