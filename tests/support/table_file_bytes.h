// Hotkey table files as the library writes them: the panel count as a word, then six bytes
// (enabled, key, modifiers) for each of 12 buttons of each row, row 0 first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TableEntry {
    int panel, button; // the panel's row, button 0 to 11
    uint16_t enabled, key, modifiers;
};

constexpr size_t kTableFileSize = 7202;

// The entries' byte offset in a table file.
constexpr size_t TableEntryOffset(int panel, int button) {
    return 2 + (size_t(panel) * 12 + size_t(button)) * 6;
}

// The count, then zeros with the entries given; cut or padded with zeros to size.
std::string TableFileBytes(uint16_t count, const std::vector<TableEntry>& entries = {},
                           size_t size = kTableFileSize);

uint16_t WordAt(const std::string& bytes, size_t offset); // little-endian
