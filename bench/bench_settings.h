// The settings files the benchmarks start from, written with the schema's names.
#pragma once

#include "settings/hotkey_table_shape.h"
#include "settings/settings_schema.h"

#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>

namespace bench {

inline std::string PanelSection(int panel) {
    char section[16];
    std::snprintf(section, sizeof section, PANEL_SECTION_FORMAT, panel);
    return section;
}

// The key's name for button 1 to 12.
inline std::string ButtonKey(const SettingsKey& key, int button) {
    char name[32];
    std::snprintf(name, sizeof name, key.name, button);
    return name;
}

// A button's label, program, fixed arguments and argument mode, one key a line.
inline std::string ButtonLines(int button, const std::string& label, const std::string& program,
                               const std::string& arguments, int mode) {
    return ButtonKey(LABEL_KEY, button) + "=" + label + "\n" + ButtonKey(PROGRAM_KEY, button) +
           "=" + program + "\n" + ButtonKey(ARGUMENTS_KEY, button) + "=" + arguments + "\n" +
           ButtonKey(ARG_MODE_KEY, button) + "=" + std::to_string(mode) + "\n";
}

// count panels "Panel P" whose twelve buttons "LP.B" start program with no arguments; each
// has Ctrl and a letter from A to L as its enabled hotkey.
inline std::string PanelsOf(int count, const std::string& program) {
    std::ostringstream text;
    text << "[" << SYSTEM_SECTION << "]\r\n" << PANEL_COUNT_KEY.name << "=" << count << "\r\n";
    for (int p = 1; p <= count; ++p) {
        text << "[" << PanelSection(p) << "]\r\n"
             << PANEL_NAME_KEY.name << "=Panel " << p << "\r\n";
        for (int b = 1; b <= HOTKEY_BUTTONS; ++b) {
            // In the order of BUTTON_KEYS.
            const std::string values[] = {"L" + std::to_string(p) + "." + std::to_string(b),
                                          program,
                                          "none",
                                          "0",
                                          "1",
                                          std::to_string('A' + b - 1),
                                          std::to_string(MOD_CTRL)};
            static_assert(sizeof values / sizeof values[0] == std::size(BUTTON_KEYS));
            for (size_t k = 0; k < std::size(BUTTON_KEYS); ++k)
                text << ButtonKey(*BUTTON_KEYS[k], b) << "=" << values[k] << "\r\n";
        }
    }
    return text.str();
}

} // namespace bench
