// A bar button's keys in the settings file as the programs around the library read and
// write them: read with the names and sizes of the settings schema, as the bar reads them,
// and written as the configuration dialog's "Set INI" writes them, with our own icon key
// beside the library's.
#pragma once

#include "settings/settings_schema.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvex::apps {

// The longest program and fixed arguments the launcher reads (bytes).
inline constexpr size_t kCommandBytes = size_t(PROGRAM_KEY.size - 1);

struct ButtonSettings {
    std::string label;
    std::string program;
    std::string arguments; // the fixed arguments
    std::string mode;      // the stored text: "0" to "3" name a mode
    bool hotkeyOn = false;
    uint16_t key = 0;
    uint16_t modifiers = 0;
    std::string icon;
};

// panel 1 to 99, button 1 to 12.
ButtonSettings ReadButtonSettings(int panel, int button, const std::string& file = SETTINGS_FILE);
// A button with no program to start: a fresh one ("none") or an empty program.
bool IsBlank(const ButtonSettings& button);
// The mode the stored text names (NO_ARGS to FIXED_ARGS), nothing for a text the launcher
// does not recognise.
std::optional<uint16_t> ModeOf(const ButtonSettings& button);
// The configuration dialog's name of a mode ("Fixed Args").
const char* ModeName(uint16_t mode);

// What programming a button from an installed application writes.
struct ButtonProgram {
    std::string label;     // at most LABEL_CHARACTERS characters
    std::string program;   // at most kCommandBytes bytes
    std::string arguments; // the fresh value when there are none; at most kCommandBytes
    uint16_t mode = NO_ARGS;
    std::string icon;
};

// Writes label, program, fixed arguments, mode and icon of the button; its hotkey stays.
// A panel whose section has no label of button 1 is first written fresh, as the
// configuration dialog does when it shows such a panel, so that a later visit there does
// not wipe the button.
void WriteButtonProgram(int panel, int button, const ButtonProgram& program,
                        const std::string& file = SETTINGS_FILE);
// The panel count as the bar reads it; nothing when it is missing (the bar's first start
// would then write fresh panels over panels 1 and 2).
std::optional<int> StoredPanelCount(const std::string& file = SETTINGS_FILE);

} // namespace tolvex::apps
