// Reading the hotkey table file "tl.tl" outside the library, for the programs around it
// (tolvex-inspect, the compositor's bindings): a little-endian 16-bit panel count, then 100
// rows of 12 entries of three little-endian 16-bit words (enabled, key, modifiers).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tolvex {

enum { TABLE_FILE_ROWS = 100, TABLE_FILE_BUTTONS = 12, TABLE_FILE_BYTES = 7202 };

struct TableFileEntry {
    uint16_t enabled = 0;
    uint16_t key = 0;
    uint16_t modifiers = 0;
    bool operator==(const TableFileEntry&) const = default;
};

struct HotkeyTableFile {
    long long size = 0; // of the file, which may be longer or shorter than the table
    uint16_t count = 0; // the panel count as stored
    std::array<std::array<TableFileEntry, TABLE_FILE_BUTTONS>, TABLE_FILE_ROWS> rows{};
};

// A short file fills what it holds (the rest stays zero), as the library's loader does;
// nullopt, with the reason, for a file that cannot be read, is not a plain file or is too
// short to hold a panel count.
std::optional<HotkeyTableFile> ReadHotkeyTableFile(const std::string& path, std::string* error);

} // namespace tolvex
