// A bar button's keys in Tolvex.ini as the programs around the library read and write them:
// read with the sizes the bar reads them with, written as the configuration dialog's
// "Set INI" writes them, with our own key icon%d beside the library's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvex::apps {

inline constexpr char kSettingsFile[] = "Tolvex.ini";
// Our key, which the library never reads: an icon theme's name or an image file's path.
inline constexpr char kIconKeyFormat[] = "icon%d";
// The longest program and fixed arguments the launcher reads (bytes), and label (characters).
inline constexpr size_t kCommandBytes = 127;
inline constexpr int kLabelCharacters = 9;

enum ArgumentMode { NO_ARGS = 0, SOURCE_ARGS = 1, DIALOG_ARGS = 2, FIXED_ARGS = 3 };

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
ButtonSettings ReadButtonSettings(int panel, int button, const std::string& file = kSettingsFile);
// A button with no program to start: a fresh one ("none") or an empty program.
bool IsBlank(const ButtonSettings& button);
// The mode the stored text names, nothing for a text the launcher does not recognise.
std::optional<ArgumentMode> ModeOf(const ButtonSettings& button);
// The configuration dialog's name of a mode ("Fixed Args").
const char* ModeName(ArgumentMode mode);

// What programming a button from an installed application writes.
struct ButtonProgram {
    std::string label;     // at most kLabelCharacters characters
    std::string program;   // at most kCommandBytes bytes
    std::string arguments; // "none" when there are none; at most kCommandBytes bytes
    ArgumentMode mode = NO_ARGS;
    std::string icon;
};

// Writes label, program, fixed arguments, mode and icon of the button; its hotkey stays.
// A panel whose section has no button1 is first written fresh, as the configuration dialog
// does when it shows such a panel, so that a later visit there does not wipe the button.
void WriteButtonProgram(int panel, int button, const ButtonProgram& program,
                        const std::string& file = kSettingsFile);
// The panel count ([butsys] usenum) as the bar reads it; nothing when it is missing (the
// bar's first start would then write fresh panels over panels 1 and 2).
std::optional<int> StoredPanelCount(const std::string& file = kSettingsFile);

} // namespace tolvex::apps
