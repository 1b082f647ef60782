/*
 * Builds hotkey table images in memory and reads single words back out of such bytes.
 */
#include "tests/support/table_file_bytes.h"

#include <algorithm>

namespace {

void PutWord(std::string& bytes, size_t at, uint16_t word) {
    bytes[at] = char(word & 0xFF);
    bytes[at + 1] = char(word >> 8);
}

} // namespace

std::string TableFileBytes(uint16_t count, const std::vector<TableEntry>& entries, size_t size) {
    // Starts at full length even for a smaller size, so an entry past the cut still has room:
    // panel 1 button 1 begins at byte 80, and size 83 keeps half of it.
    std::string bytes(std::max(size, kTableFileSize), '\0');
    PutWord(bytes, 0, count);
    for (const TableEntry& e : entries) {
        size_t at = TableEntryOffset(e.panel, e.button);
        PutWord(bytes, at, e.enabled);
        PutWord(bytes, at + 2, e.key);
        PutWord(bytes, at + 4, e.modifiers);
    }
    bytes.resize(size);
    return bytes;
}

uint16_t WordAt(const std::string& bytes, size_t offset) {
    return uint16_t(uint8_t(bytes.at(offset)) | uint8_t(bytes.at(offset + 1)) << 8);
}
