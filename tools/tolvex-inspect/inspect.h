// tolvex-inspect: what it reads from the two files and what it finds in them.
#pragma once

#include "platform/kernel/hotkey_table_file.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace inspect {

enum { ROWS = 100, BUTTONS = 12, MAX_PANELS = 99, TABLE_BYTES = 7200, FILE_BYTES = 7202 };
static_assert(int(ROWS) == int(tolvex::TABLE_FILE_ROWS) &&
              int(BUTTONS) == int(tolvex::TABLE_FILE_BUTTONS));
enum { MOD_ALT = 1, MOD_SHIFT = 2, MOD_CTRL = 4 };

using Entry = tolvex::TableFileEntry;
using Table = std::array<std::array<Entry, BUTTONS>, ROWS>;

struct Button {
    std::string label;
    std::string program;
    std::string argMode; // the stored text of "sarg%d"
    Entry hotkey;
};

struct Panel {
    bool hasSection = false;
    std::string name;
    std::array<Button, BUTTONS> buttons;
};

struct Settings {
    std::string path;
    bool hasCount = false;          // "usenum" present in "butsys"
    std::string countText;          // as stored
    uint16_t storedCount = 0;       // what the panel count parser makes of it
    uint16_t panelCount = 0;        // what a bar uses: above 99 becomes 2
    std::array<Panel, ROWS> panels; // index = panel number; 0 unused
};

struct TableFile {
    std::string path;
    long long size = 0;
    uint16_t count = 0;
    Table table{}; // rows the file does not reach stay zero
};

// The two parsers of the library, with its 16-bit arithmetic.
uint16_t ParseDecimal(const std::string& text);
int16_t ParsePanelCount(const std::string& text);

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
// Hotkeys of table that no keystroke can fire when the hook scans panels 1 to panelCount.
std::vector<DeadHotkey> FindDeadHotkeys(const Table& table, uint16_t panelCount);

// Key names as the library's FormatHotkeyName gives them.
void LoadKeyNames();
std::string HotkeyName(uint16_t key, uint16_t modifiers);
bool KeyNamesNothing(uint16_t key);

} // namespace inspect
