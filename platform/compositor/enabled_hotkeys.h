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

// The modifiers held that fire an entry with these: its own alone first, then with others
// held as well, as the hook tests only the modifiers an entry names.
std::vector<uint16_t> FiringModifiers(uint16_t modifiers);

// A combination of keys held and the entry that wins it.
struct FiringCombination {
    EnabledHotkey hotkey;
    Combo held;
};

// Every combination that fires one of the hotkeys, each once, with the first entry in the
// table's order whose modifiers it holds: the one the hook fires.
std::vector<FiringCombination> FiringCombinations(const std::vector<EnabledHotkey>& hotkeys);

} // namespace tolvex::compositor
