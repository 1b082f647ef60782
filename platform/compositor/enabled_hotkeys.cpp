// The table file: a little-endian 16-bit panel count, then 100 rows of 12 entries of
// three little-endian 16-bit words (enabled, key, modifiers). Row 0 is never used.
#include "platform/compositor/enabled_hotkeys.h"
#include "platform/kernel/windows_directory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tolvex::compositor {
namespace {

constexpr int kRows = 100;
constexpr int kButtons = 12;
constexpr int kMaxPanels = 99;
constexpr size_t kEntryBytes = 6;
constexpr size_t kFileBytes = 2 + kRows * kButtons * kEntryBytes;

uint16_t Word(const std::string& bytes, size_t at) {
    return uint16_t(static_cast<unsigned char>(bytes[at]) |
                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

} // namespace

std::string HotkeyTableFilePath() {
    return WindowsDirectoryHostPath() + "/tl.tl";
}

std::optional<std::vector<EnabledHotkey>> ReadEnabledHotkeys(const std::string& path,
                                                             std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes(kFileBytes, '\0');
    file.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(file.gcount()));
    if (bytes.size() < 2) {
        *error = path + ": holds no panel count";
        return std::nullopt;
    }
    const int panels = std::min<int>(Word(bytes, 0), kMaxPanels);
    std::vector<EnabledHotkey> hotkeys;
    for (int panel = 1; panel <= panels; ++panel) {
        for (int button = 0; button < kButtons; ++button) {
            size_t at = 2 + size_t(panel * kButtons + button) * kEntryBytes;
            if (at + kEntryBytes > bytes.size() || Word(bytes, at) == 0)
                continue;
            Combo combo{Word(bytes, at + 2),
                        uint16_t(Word(bytes, at + 4) & (kAlt | kShift | kCtrl))};
            hotkeys.push_back({panel, button + 1, combo});
        }
    }
    return hotkeys;
}

} // namespace tolvex::compositor
