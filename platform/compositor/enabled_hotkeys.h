// The hotkeys a keystroke can fire, as the bar's hotkey table file records them.
#pragma once

#include "platform/compositor/key_names.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvex::compositor {

struct EnabledHotkey {
    int panel = 0;  // 1 to 99
    int button = 0; // 1 to 12
    Combo combo;
};

// The table file in the Windows directory.
std::string HotkeyTableFilePath();

// The enabled entries of panels 1 to the file's panel count (99 at most), lowest panel
// and button first, as the hook scans them; nullopt, with the reason, for a file that
// cannot be read or holds no panel count.
std::optional<std::vector<EnabledHotkey>> ReadEnabledHotkeys(const std::string& path,
                                                             std::string* error);

// The first entry of each distinct combination: a later entry with the same keys can
// never fire, so each combination is bound once, for the entry that fires.
std::vector<EnabledHotkey> DistinctHotkeys(const std::vector<EnabledHotkey>& hotkeys);

} // namespace tolvex::compositor
