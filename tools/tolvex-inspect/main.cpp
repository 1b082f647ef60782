// tolvex-inspect: prints the panels of a settings file, compares its hotkeys with the
// hotkey table file and names the hotkeys that can never fire. It never writes.
// Exit status: 0 the files agree, 1 they differ, 2 unreadable input or bad usage.
#include "inspect.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/path_names.h"
#include "platform/kernel/settings_folder.h"
#include "platform/kernel/windows_directory.h"
#include "tools/command_line/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using namespace inspect;

namespace {

// Turns the command line into two absolute paths, loads both files in full and only then prints
// the report: header, panels, comparison, hotkeys that cannot fire. ParseOptions has to succeed
// before the paths are used, and LoadKeyNames has to run before the printing, because HotkeyName
// takes its key names from the library loaded there. The print functions share the loaded Settings
// and TableFile and change neither. The count that PrintComparison returns decides between AGREE
// and DIFFER; hotkeys that can never fire do not affect the status.
enum { AGREE = 0, DIFFER = 1, UNREADABLE = 2 };

// After a successful parse without help, ini and table are both filled and absolute, and windir
// has done its work.
struct Options {
    std::string windir; // the files of this directory, or
    std::string ini;    // these two
    std::string table;
    bool wide = false; // program paths in full instead of cut to the column
    bool help = false;
};

const char ABOUT[] =
    "Explain a Tolvex settings file: its panels, its hotkeys against the table file.";
const char WITHOUT_FILES[] =
    "\nWithout files: " SETTINGS_FILE " and " TABLE_FILE " of the Windows directory\n"
    "(TOLVEX_WINDIR, else $XDG_CONFIG_HOME/tolvex or ~/.config/tolvex).\n"
    "Exit status: 0 the files agree, 1 they differ, 2 unreadable input or "
    "bad usage.\n";

// The slash and the file name join as adjacent literals, so both macros must stay string literals.
void InWindowsDirectory(const std::string& windir, Options& options) {
    options.ini = windir + "/" SETTINGS_FILE;
    options.table = windir + "/" TABLE_FILE;
}

// The callbacks keep a reference to o, so the Options passed in must outlive the returned table.
// Usage passes a throwaway one because it needs only the descriptions.
command_line::Table OptionTable(Options& o) {
    using command_line::Shown;
    return {
        {.name = "--wide",
         .help = "program paths in full, not cut to their column",
         .take = [&o](const std::string&) { o.wide = true; }},
        {.name = "--windir",
         .value = "DIR",
         .help = "the two files of that Windows directory",
         .take = [&o](const std::string& v) { o.windir = v; }},
        {.name = "--ini",
         .value = "FILE",
         .shown = Shown::Alternative,
         .help = "the settings file (with --table)",
         .take = [&o](const std::string& v) { o.ini = v; }},
        {.name = "--table",
         .value = "FILE",
         .shown = Shown::Joined,
         .help = "the hotkey table file (with --ini)",
         .take = [&o](const std::string& v) { o.table = v; }},
        {.name = "--help",
         .alias = "-h",
         .shown = Shown::Hidden,
         .help = "print this help and exit",
         .take = [&o](const std::string&) { o.help = true; }},
    };
}

std::string Usage() {
    Options unused;
    return command_line::Help("tolvex-inspect", OptionTable(unused), ABOUT) + WITHOUT_FILES;
}

// False on bad usage, with the reason in why.
bool ParseOptions(int argc, char** argv, Options& options, std::string* why) {
    if (!command_line::Parse(OptionTable(options), std::vector<std::string>(argv + 1, argv + argc),
                             why))
        return false;
    // Help wins over the path checks below, so ini and table may still be empty here; main has to
    // test help before it uses them.
    if (options.help)
        return true;
    // Taken before the defaults are filled in; afterwards both paths would look named.
    const bool named = !options.ini.empty() || !options.table.empty();
    if (named && !options.windir.empty()) {
        *why = "--windir goes without --ini and --table";
        return false;
    }
    if (!named)
        InWindowsDirectory(options.windir.empty() ? tolvex::ConfiguredWindowsDirectory()
                                                  : options.windir,
                           options);
    // The defaults fill both paths, so this fails only when exactly one was named, such as --ini
    // without --table.
    if (options.ini.empty() || options.table.empty()) {
        *why = "--ini and --table go together";
        return false;
    }
    // A bare name would send the profile calls to the Windows directory, not here.
    options.ini = std::filesystem::absolute(options.ini).string();
    options.table = std::filesystem::absolute(options.table).string();
    return true;
}

// NAMES is indexed by the mode number, so its order is fixed. A mode outside the array gives null,
// which PrintPanel shows as the stored text in quotes.
const char* ArgModeName(const std::string& text) {
    static const char* const NAMES[ARG_MODE_COUNT] = {"No Args", "Source Args", "Dialog Args",
                                                      "Fixed Args"};
    const uint16_t mode = ArgModeOf(text.c_str(), ARG_MODE_COUNT);
    return mode < ARG_MODE_COUNT ? NAMES[mode] : nullptr;
}

// The raw numbers follow the name because the words can hide a difference: enabled values 1 and 2
// both read "on".
std::string EntryText(const Entry& e) {
    return std::string(e.enabled ? "on " : "off ") + HotkeyName(e.key, e.modifiers) + " (" +
           std::to_string(e.enabled) + "," + std::to_string(e.key) + "," +
           std::to_string(e.modifiers) + ")";
}

// The dash needs all three fields to be zero; an entry with only modifiers left over is still
// printed in full.
std::string ButtonHotkeyText(const Entry& e) {
    return e.enabled == 0 && e.key == 0 && e.modifiers == 0 ? "-" : EntryText(e);
}

constexpr size_t PROGRAM_COLUMN = 30;
const char CUT_MARKER[] = "...";

// A program too long for its column ends in the marker, so the columns after it stay put.
std::string ProgramCell(const std::string& program, size_t width) {
    if (program.size() <= width) {
        return program;
    }
    // sizeof counts the terminating zero, hence the minus 1. At width 30, a program of 31 bytes
    // keeps 27 and gains three dots. A width below 3 would wrap the subtraction, but ProgramWidth
    // never returns less than PROGRAM_COLUMN.
    return program.substr(0, width - (sizeof CUT_MARKER - 1)) + CUT_MARKER;
}

// --wide makes the column as wide as the longest program shown.
size_t ProgramWidth(const Settings& s, bool wide) {
    size_t width = PROGRAM_COLUMN;
    // Without wide the loop ends at once and the fixed column stands. Only panels up to the count
    // are measured, since main prints no others.
    for (int p = 1; wide && p <= s.panelCount; ++p) {
        for (const Button& button : s.panels[p].buttons) {
            width = std::max(width, button.program.size());
        }
    }
    return width;
}

void PrintPanel(const Settings& s, int p, size_t programWidth) {
    const Panel& panel = s.panels[p];
    // The * in a printf width takes an int, not a size_t.
    const int width = int(programWidth);
    std::printf("\nPanel %d \"%s\"%s\n", p, panel.name.c_str(),
                panel.hasSection ? "" : " (no section)");
    std::printf("  %-3s %-10s %-*s %-13s %s\n", "#", "label", width, "program", "arguments",
                "hotkey");
    for (int b = 0; b < HOTKEY_BUTTONS; ++b) {
        const Button& button = panel.buttons[b];
        const char* mode = ArgModeName(button.argMode);
        std::string modeText = mode ? mode : "\"" + button.argMode + "\" (unset)";
        // These widths must match the heading's above. They pad but do not cut, so only the
        // program, shortened by ProgramCell, is kept to its column.
        std::printf("  %-3d %-10s %-*s %-13s %s\n", b + 1, button.label.c_str(), width,
                    ProgramCell(button.program, programWidth).c_str(), modeText.c_str(),
                    ButtonHotkeyText(button.hotkey).c_str());
    }
}

void PrintHeader(const Settings& s, const TableFile& t) {
    std::printf("Settings file: %s\n", s.path.c_str());
    // Tested first because without a count both counts stay 0 and would pass for equal below. They
    // differ when the stored count exceeds MAX_PANELS; a parsed -1 also lands there, since it is
    // stored as 65535.
    if (!s.hasCount) {
        std::printf("  no panel count (%s/%s): the next bar start writes panels 1 and 2 "
                    "afresh\n",
                    SYSTEM_SECTION, PANEL_COUNT_KEY.name);
    } else if (s.storedCount != s.panelCount) {
        std::printf("  panel count \"%s\" reads as %u: a bar replaces it with %u\n",
                    s.countText.c_str(), s.storedCount, unsigned{FRESH_PANEL_COUNT});
    } else {
        std::printf("  panel count \"%s\": %u panels\n", s.countText.c_str(), s.panelCount);
    }
    std::printf("Table file: %s, %lld bytes, panel count %u\n", t.path.c_str(), t.size, t.count);
    if (t.size < TABLE_FILE_BYTES) {
        std::printf("  shorter than %d bytes: the entries it does not reach load as zero\n",
                    TABLE_FILE_BYTES);
    }
}

// Returns the number of disagreements found.
int PrintComparison(const Settings& s, const TableFile& t) {
    std::printf("\nComparison of the hotkeys (settings file against table file):\n");
    int problems = 0;
    // Without a count there are no panels to compare, so a full-length table file that records 0
    // panels would otherwise seem to agree.
    if (!s.hasCount) {
        std::printf("  the settings file has no panel count\n");
        ++problems;
    }
    if (t.count != s.panelCount) {
        std::printf("  the table file records %u panels, the settings file %u: a bar start "
                    "rebuilds the table file from the settings file\n",
                    t.count, s.panelCount);
        ++problems;
    }
    // Counts as a disagreement even if the unreached entries, loaded as zero, match the settings.
    if (t.size < TABLE_FILE_BYTES) {
        std::printf("  the table file is cut short (%lld of %d bytes)\n", t.size, TABLE_FILE_BYTES);
        ++problems;
    }
    // Runs even when the counts differ, and covers the panels of the settings file's count.
    // Buttons are held from 0 and printed from 1.
    for (const Difference& d : CompareEntries(s, t)) {
        std::printf("  panel %d button %d: settings %s, table %s\n", d.panel, d.button + 1,
                    EntryText(d.settings).c_str(), EntryText(d.table).c_str());
        ++problems;
    }
    if (problems == 0) {
        std::printf("  the files agree\n");
    }
    return problems;
}

void PrintDeadHotkeys(const Settings& s, const TableFile& t) {
    // The table file is used only when its count matches, even if single entries differ. With 3
    // panels recorded against 2 in the settings, the table is rebuilt instead.
    bool fromFile = s.hasCount && t.count == s.panelCount;
    Table table = fromFile ? t.table : BuildTable(s);
    std::printf("\nHotkeys that can never fire (in the table a bar loads: %s):\n",
                fromFile ? "the table file" : "rebuilt from the settings file");
    // The settings go along with the table because hotkeys of panels above the count are looked up
    // there.
    auto dead = FindDeadHotkeys(table, s);
    for (const DeadHotkey& d : dead) {
        std::printf("  panel %d button %d %s: %s\n", d.panel, d.button + 1,
                    HotkeyName(d.entry.key, d.entry.modifiers).c_str(), d.reason.c_str());
    }
    if (dead.empty()) {
        std::printf("  none\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    tolvex::SetProgramName("tolvex-inspect");
    Options options;
    std::string why;
    if (!ParseOptions(argc, argv, options, &why)) {
        tolvex::Warn("%s (see tolvex-inspect --help)", why.c_str());
        return UNREADABLE;
    }
    if (options.help) {
        std::fputs(Usage().c_str(), stdout);
        return AGREE;
    }
    std::string error;
    // Both folders are checked before either file is opened, so a refusal leaves standard output
    // empty.
    for (const std::string* file : {&options.ini, &options.table}) {
        if (!tolvex::SettingsFolderIsSafe(tolvex::FolderOf(*file), &error)) {
            tolvex::Warn("%s", error.c_str());
            return UNREADABLE;
        }
    }
    auto settings = ReadSettings(options.ini, &error);
    // The table file is read only after the settings succeed, so error still holds the first
    // failure's reason.
    auto table = settings ? ReadTableFile(options.table, &error) : std::nullopt;
    if (!settings || !table) {
        tolvex::Warn("%s", error.c_str());
        return UNREADABLE;
    }
    LoadKeyNames();
    PrintHeader(*settings, *table);
    size_t programWidth = ProgramWidth(*settings, options.wide);
    for (int p = 1; p <= settings->panelCount; ++p) {
        PrintPanel(*settings, p, programWidth);
    }
    int problems = PrintComparison(*settings, *table);
    PrintDeadHotkeys(*settings, *table);
    return problems == 0 ? AGREE : DIFFER;
}
