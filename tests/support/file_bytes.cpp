/*
 * Reads and writes whole files in binary mode, so bytes pass unchanged, and builds line splitting
 * and counting on that. Failures to read a file or to list a folder come back as empty or shorter
 * results, not as exceptions.
 */
#include "tests/support/file_bytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    fs::path parent = fs::path(path).parent_path();
    std::error_code ignored;
    if (!parent.empty())
        fs::create_directories(parent, ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool FileExists(const std::string& path) {
    return fs::exists(path);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Stops at the end of the text, so a final LF adds no empty line: "a\n\nb\n" gives "a", "" and
    // "b", and an empty text gives no lines.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int CountLines(const std::string& path) {
    return int(SplitLines(ReadFileBytes(path)).size());
}

std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms do not throw; if the folder vanishes midway, the names read so far are
    // returned.
    for (fs::directory_iterator entry(path, error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
