// Reads tl.tl: a 16-bit little-endian panel count, then 100 rows of 12 entries of three
// 16-bit little-endian words. A short file fills what it holds, as the loader does.
#include "inspect.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace inspect {
namespace {

uint16_t Word(const std::vector<unsigned char>& bytes, size_t offset) {
    return uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

// Reads at most limit bytes; false on a read error.
bool ReadUpTo(int fd, std::vector<unsigned char>& bytes, size_t limit) {
    bytes.resize(limit);
    size_t got = 0;
    while (got < limit) {
        ssize_t n = read(fd, bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        got += size_t(n);
    }
    bytes.resize(got);
    return true;
}

void FillTable(TableFile& file, const std::vector<unsigned char>& bytes) {
    for (size_t i = 0; 2 + i * 6 + 6 <= bytes.size() && i < ROWS * BUTTONS; ++i) {
        size_t at = 2 + i * 6;
        Entry& e = file.table[i / BUTTONS][i % BUTTONS];
        e.enabled = Word(bytes, at);
        e.key = Word(bytes, at + 2);
        e.modifiers = Word(bytes, at + 4);
    }
}

} // namespace

std::optional<TableFile> ReadTableFile(const std::string& path, std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::vector<unsigned char> bytes;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadUpTo(fd, bytes, FILE_BYTES);
    close(fd);
    if (!ok) {
        error = path + ": not a readable file";
        return std::nullopt;
    }
    if (bytes.size() < 2) {
        error =
            path + ": too short to hold a panel count (" + std::to_string(bytes.size()) + " bytes)";
        return std::nullopt;
    }
    TableFile file;
    file.path = path;
    file.size = st.st_size;
    file.count = Word(bytes, 0);
    FillTable(file, bytes);
    return file;
}

} // namespace inspect
