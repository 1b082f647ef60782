#include "platform/compositor/enabled_hotkeys.h"
#include "platform/kernel/hotkey_table_file.h"
#include "platform/kernel/windows_directory.h"

#include <algorithm>
#include <set>

namespace tolvex::compositor {
namespace {

constexpr int kMaxPanels = 99;

} // namespace

std::string HotkeyTableFilePath() {
    return WindowsDirectoryHostPath() + "/tl.tl";
}

std::optional<std::vector<EnabledHotkey>> ReadEnabledHotkeys(const std::string& path,
                                                             std::string* error) {
    std::optional<HotkeyTableFile> file = ReadHotkeyTableFile(path, error);
    if (!file)
        return std::nullopt;
    const int panels = std::min<int>(file->count, kMaxPanels);
    std::vector<EnabledHotkey> hotkeys;
    for (int panel = 1; panel <= panels; ++panel) {
        for (int button = 0; button < TABLE_FILE_BUTTONS; ++button) {
            const TableFileEntry& entry = file->rows[panel][button];
            if (entry.enabled == 0)
                continue;
            Combo combo{entry.key, uint16_t(entry.modifiers & (kAlt | kShift | kCtrl))};
            hotkeys.push_back({panel, button + 1, combo});
        }
    }
    return hotkeys;
}

std::vector<EnabledHotkey> DistinctHotkeys(const std::vector<EnabledHotkey>& hotkeys) {
    std::vector<EnabledHotkey> distinct;
    std::set<Combo> seen;
    for (const EnabledHotkey& hotkey : hotkeys)
        if (seen.insert(hotkey.combo).second)
            distinct.push_back(hotkey);
    return distinct;
}

} // namespace tolvex::compositor
