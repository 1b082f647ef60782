/*
 * Reads a hotkey table from disk into a HotkeyTableFile. ReadHotkeyTableFile opens the file
 * through OpenPlainFile, takes in no more than TABLE_FILE_BYTES, then decodes the leading panel
 * count and leaves the entries to FillRows. Bytes past that limit count only in the reported size.
 */
#include "platform/kernel/hotkey_table_file.h"
#include "platform/kernel/plain_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tolvex {
namespace {

constexpr size_t kEntryBytes = ENTRY_WORDS * 2;

// Low byte first: 0x2C 0x01 gives 300. The caller makes sure that offset + 1 is inside bytes.
uint16_t Word(const std::vector<unsigned char>& bytes, size_t offset) {
    return uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

// Reads at most limit bytes; false on a read error.
bool ReadUpTo(int fd, std::vector<unsigned char>& bytes, size_t limit) {
    bytes.resize(limit);
    size_t got = 0;
    // A read may return less than asked, so it goes on until the limit or the end of the file.
    while (got < limit) {
        ssize_t n = read(fd, bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += size_t(n);
    }
    bytes.resize(got);
    return true;
}

void FillRows(HotkeyTableFile& file, const std::vector<unsigned char>& bytes) {
    // A cut-off last entry is left at zero, and entries fill a row's buttons before the next row
    // starts.
    for (size_t i = 0; TABLE_COUNT_BYTES + (i + 1) * kEntryBytes <= bytes.size() &&
                       i < size_t(HOTKEY_ROWS * HOTKEY_BUTTONS);
         ++i) {
        size_t at = TABLE_COUNT_BYTES + i * kEntryBytes;
        HotkeyEntry& entry = file.rows[i / HOTKEY_BUTTONS][i % HOTKEY_BUTTONS];
        entry.enabled = Word(bytes, at);
        entry.key = Word(bytes, at + 2);
        entry.modifiers = Word(bytes, at + 4);
    }
}

} // namespace

std::optional<HotkeyTableFile> ReadHotkeyTableFile(const std::string& path, std::string* error) {
    std::string why;
    int fd = OpenPlainFile(path, O_RDONLY, Links::Refuse, &why);
    if (fd < 0) {
        *error = path + ": " + why;
        return std::nullopt;
    }
    struct stat st {};
    std::vector<unsigned char> bytes;
    bool ok = fstat(fd, &st) == 0 && ReadUpTo(fd, bytes, TABLE_FILE_BYTES);
    // Saved now because close may change errno.
    int failure = errno;
    close(fd);
    if (!ok) {
        *error = path + ": " + std::strerror(failure);
        return std::nullopt;
    }
    if (bytes.size() < TABLE_COUNT_BYTES) {
        *error = path + ": holds no panel count (only " + std::to_string(bytes.size()) + " bytes)";
        return std::nullopt;
    }
    HotkeyTableFile file;
    file.size = st.st_size;
    file.count = Word(bytes, 0);
    FillRows(file, bytes);
    return file;
}

} // namespace tolvex
