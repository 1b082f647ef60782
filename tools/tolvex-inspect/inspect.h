// tolvex-inspect: what it reads from the two files and what it finds in them.
#pragma once

#include "platform/kernel/hotkey_table_file.h"
#include "settings/hotkey_table_shape.h"
#include "settings/settings_schema.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace inspect {

using Entry = HotkeyEntry;
using Table = std::array<std::array<Entry, HOTKEY_BUTTONS>, HOTKEY_ROWS>;

struct Button {
    std::string label;
    std::string program;
    std::string argMode; // the stored text of ARG_MODE_KEY
    Entry hotkey;
};

struct Panel {
    bool hasSection = false;
    std::string name;
    std::array<Button, HOTKEY_BUTTONS> buttons;
};

struct Settings {
    std::string path;
    bool hasCount = false;                 // PANEL_COUNT_KEY present
    std::string countText;                 // as stored
    uint16_t storedCount = 0;              // what the panel count parser makes of it
    uint16_t panelCount = 0;               // what a bar uses: above 99 becomes 2
    std::array<Panel, HOTKEY_ROWS> panels; // index = panel number; 0 unused
};

struct TableFile {
    std::string path;
    long long size = 0;
    uint16_t count = 0;
    Table table{}; // rows the file does not reach stay zero
};

// Both return nullopt, with the reason in error, when the file cannot be read.
std::optional<Settings> ReadSettings(const std::string& path, std::string* error);
std::optional<TableFile> ReadTableFile(const std::string& path, std::string* error);

// The table that a bar would build from the settings file.
Table BuildTable(const Settings& settings);

struct Difference {
    int panel;
    int button; // 0 to 11
    Entry settings;
    Entry table;
};
std::vector<Difference> CompareEntries(const Settings& settings, const TableFile& file);

struct DeadHotkey {
    int panel;
    int button;
    Entry entry;
    std::string reason;
};
// Hotkeys of table that no keystroke can fire when the hook scans panels 1 to the panel
// count, and those of the settings file's panels above the count, which no table holds.
std::vector<DeadHotkey> FindDeadHotkeys(const Table& table, const Settings& settings);

// Key names as the library's FormatHotkeyName gives them.
void LoadKeyNames();
std::string HotkeyName(uint16_t key, uint16_t modifiers);
bool KeyNamesNothing(uint16_t key);

} // namespace inspect
