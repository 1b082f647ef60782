/*
 * Reads the enabled entries of the hotkey table and works out which held keys fire which entry.
 * The order that ReadEnabledHotkeys returns decides the winners: DistinctHotkeys and
 * FiringCombinations both let the first entry claim a combination, so reordering the list between
 * the calls would change what fires.
 */
#include "platform/compositor/enabled_hotkeys.h"
#include "platform/kernel/hotkey_table_file.h"
#include "platform/kernel/windows_directory.h"
#include "settings/hotkey_table_shape.h"
#include "settings/settings_schema.h"

#include <algorithm>
#include <set>

namespace tolvex::compositor {

std::string HotkeyTableFilePath() {
    return WindowsDirectoryHostPath() + "/" TABLE_FILE;
}

std::optional<std::vector<EnabledHotkey>> ReadEnabledHotkeys(const std::string& path,
                                                             std::string* error) {
    std::optional<HotkeyTableFile> file = ReadHotkeyTableFile(path, error);
    if (!file)
        return std::nullopt;
    const int panels = std::min<int>(file->count, MAX_PANELS);
    std::vector<EnabledHotkey> hotkeys;
    // Row 0 is not read: panels index the rows from 1, while buttons index from 0 and are reported
    // one higher.
    for (int panel = 1; panel <= panels; ++panel) {
        for (int button = 0; button < HOTKEY_BUTTONS; ++button) {
            const HotkeyEntry& entry = file->rows[panel][button];
            if (entry.enabled == 0)
                continue;
            // FiringModifiers relies on this mask: it counts no further than MODIFIER_BITS and
            // would return nothing for a larger value.
            Combo combo{entry.key, uint16_t(entry.modifiers & MODIFIER_BITS)};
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

std::vector<uint16_t> FiringModifiers(uint16_t modifiers) {
    std::vector<uint16_t> held;
    // Counting up from the entry's own value puts that first; with a mask of 7, modifiers 5 give 5
    // and 7, passing over 6.
    for (uint16_t more = modifiers; more <= MODIFIER_BITS; ++more)
        if ((more & modifiers) == modifiers)
            held.push_back(more);
    return held;
}

std::vector<FiringCombination> FiringCombinations(const std::vector<EnabledHotkey>& hotkeys) {
    std::vector<FiringCombination> combinations;
    std::set<Combo> seen;
    // When ctrl+Q stands before ctrl+shift+Q it claims that combination too, and the later entry
    // gets nothing.
    for (const EnabledHotkey& hotkey : hotkeys)
        for (uint16_t held : FiringModifiers(hotkey.combo.modifiers))
            if (seen.insert({hotkey.combo.key, held}).second)
                combinations.push_back({hotkey, {hotkey.combo.key, held}});
    return combinations;
}

} // namespace tolvex::compositor
