// The settings file as every reader and writer sees it: its name, its sections and keys,
// what a fresh panel holds, what a missing key reads as and the buffer each key is read
// into, and how a stored text is taken. Pure data and arithmetic, so that the platform and
// the tools include it as the library does.
#pragma once

#include <cstdint>

// ---- The files of the Windows directory ----
#define SETTINGS_FILE "Tolvex.ini"
#define TABLE_FILE "tl.tl"
#define SETTINGS_LOCK_FILE ".tolvex.lock" // taken by every writer of the two files

inline constexpr char SETTINGS_FILE_NOTICE[] = SETTINGS_FILE " Doesn't Exist, Ready To Create";
inline constexpr char TABLE_FILE_NOTICE[] = "TL.TL File Doesn't Exist, Ready To Create";

// ---- Texts limited in characters ----
// A character is one UTF-8 sequence, or one byte that is not part of one (text written
// under a Windows code page).
enum {
    LABEL_CHARACTERS = 9,
    PANEL_NAME_CHARACTERS = 30,
    LONGEST_CHARACTER = 4, // bytes of the longest UTF-8 sequence
};

// A buffer that holds that many characters of any length, and the terminating zero.
constexpr int CharacterBufferSize(int characters) {
    return characters * LONGEST_CHARACTER + 1;
}

// ---- Keys ----
// A button key's name is a format with the button number 1 to 12 (stem "cmd", "cmd%d");
// other keys have one name, given twice.
struct SettingsKey {
    const char* stem;
    const char* name;
    const char* fresh;         // written into a fresh panel; nullptr: never written so
    const char* missing;       // what the bar, the launcher and the hook read when it is
                               // missing; nullptr: the key's own name
    const char* dialogMissing; // what the configuration dialog reads when it is missing;
                               // nullptr: the dialog does not read it
    int size;                  // the buffer it is read into, terminator included
};

#define NUMBERED_KEY(stem) stem, stem "%d"
#define PLAIN_KEY(name) name, name

// [butsys]: the panel count. A count above 99 is stored as 2 again.
inline constexpr char SYSTEM_SECTION[] = "butsys";
inline constexpr SettingsKey PANEL_COUNT_KEY = {PLAIN_KEY("usenum"), "2", "ERROR", nullptr, 10};

// [user1] to [user99]: one panel each.
#define PANEL_SECTION_STEM "user"
inline constexpr char PANEL_SECTION_FORMAT[] = PANEL_SECTION_STEM "%d";
inline constexpr SettingsKey PANEL_NAME_KEY = {PLAIN_KEY("panel"), "Unprogrammed panel",
                                               "unknown panel", "panel",
                                               CharacterBufferSize(PANEL_NAME_CHARACTERS)};

// The keys of each button, in the order a fresh panel writes them.
inline constexpr SettingsKey LABEL_KEY = {NUMBERED_KEY("button"), "Blank", nullptr, "DEFAULT",
                                          CharacterBufferSize(LABEL_CHARACTERS)};
inline constexpr SettingsKey PROGRAM_KEY = {NUMBERED_KEY("cmd"), "none", "", "", 128};
inline constexpr SettingsKey ARGUMENTS_KEY = {NUMBERED_KEY("arg"), "none", "", "none", 128};
inline constexpr SettingsKey ARG_MODE_KEY = {NUMBERED_KEY("sarg"), "0", "", "none", 10};
inline constexpr SettingsKey USE_HOTKEY_KEY = {NUMBERED_KEY("bhotkey"), "0", "0", "0", 10};
inline constexpr SettingsKey HOTKEY_KEY = {NUMBERED_KEY("hotkey"), "0", "0", "0", 10};
inline constexpr SettingsKey MODIFIERS_KEY = {NUMBERED_KEY("modkey"), "0", "0", "0", 10};

// Our own key beside the library's, which the library never reads: the button's icon, an
// icon theme's name or an image file's path. A fresh panel does not write it.
inline constexpr SettingsKey ICON_KEY = {NUMBERED_KEY("icon"), nullptr, "", nullptr, 1024};

// The library's keys of each button.
inline constexpr const SettingsKey* BUTTON_KEYS[] = {
    &LABEL_KEY,      &PROGRAM_KEY, &ARGUMENTS_KEY, &ARG_MODE_KEY,
    &USE_HOTKEY_KEY, &HOTKEY_KEY,  &MODIFIERS_KEY,
};
// The keys of a button that the bar shows beyond its label (icon and tooltip).
inline constexpr const SettingsKey* BUTTON_EXTRA_KEYS[] = {&PROGRAM_KEY, &ARGUMENTS_KEY,
                                                           &ARG_MODE_KEY, &ICON_KEY};
// The keys that make a button's hotkey, in the table entry's order.
inline constexpr const SettingsKey* HOTKEY_KEYS[] = {&USE_HOTKEY_KEY, &HOTKEY_KEY, &MODIFIERS_KEY};

// [Tolvex Desktop]: the desktop display's own section, beside the library's: where the bar
// was left and whether it stays above other windows.
inline constexpr char DESKTOP_SECTION[] = "Tolvex Desktop";
inline constexpr SettingsKey BAR_X_KEY = {PLAIN_KEY("barx"), nullptr, "", nullptr, 64};
inline constexpr SettingsKey BAR_Y_KEY = {PLAIN_KEY("bary"), nullptr, "", nullptr, 64};
inline constexpr SettingsKey BAR_MONITOR_KEY = {PLAIN_KEY("barmonitor"), nullptr, "", nullptr, 256};
inline constexpr SettingsKey ALWAYS_ON_TOP_KEY = {PLAIN_KEY("alwaysontop"), nullptr, "", nullptr,
                                                  64};

#undef NUMBERED_KEY
#undef PLAIN_KEY

// ---- Stored texts as the library takes them ----
namespace settings_detail {
constexpr int Length(const char* text) {
    int length = 0;
    while (text != nullptr && text[length] != '\0') {
        ++length;
    }
    return length;
}
constexpr int DigitValue(char c) {
    return static_cast<int8_t>(c) - 48;
}
} // namespace settings_detail

// The "usenum" text: one or two characters only, taken as signed 8-bit codes without a
// digit test; the sum is held in 16 bits.
constexpr int16_t ParsePanelCount(const char* text) {
    using namespace settings_detail;
    switch (Length(text)) {
    case 1: return static_cast<int16_t>(DigitValue(text[0]));
    case 2: return static_cast<int16_t>(10 * DigitValue(text[0]) + DigitValue(text[1]));
    default: return 0;
    }
}

// What a first run writes, and what a count above 99 becomes.
inline constexpr uint16_t FRESH_PANEL_COUNT = ParsePanelCount(PANEL_COUNT_KEY.fresh);

// A key and modifiers text: up to five characters as a decimal number modulo 65536. No
// digit test, no sign, no blanks skipped: each code counts as a signed 8-bit value minus 48.
constexpr uint16_t ParseDecimal(const char* text) {
    using namespace settings_detail;
    const int length = Length(text);
    if (length < 1 || length > 5) {
        return 0;
    }
    uint16_t value = 0;
    for (int i = 0; i < length; ++i) {
        value = static_cast<uint16_t>(value * 10 + DigitValue(text[i]));
    }
    return value;
}

// Only the exact text "0" switches a hotkey off; "00" and an empty value count as on.
constexpr bool HotkeySwitchedOn(const char* text) {
    return !(text[0] == '0' && text[1] == '\0');
}

// ArgMode: what a button adds to its program's command line.
inline constexpr uint16_t NO_ARGS = 0, SOURCE_ARGS = 1, DIALOG_ARGS = 2, FIXED_ARGS = 3;
inline constexpr uint16_t ARG_MODE_COUNT = 4;

// Only the exact texts "0" to "3" name a mode; any other text leaves inForce in force.
constexpr uint16_t ArgModeOf(const char* text, uint16_t inForce) {
    const bool names = text[0] >= '0' && text[0] < '0' + ARG_MODE_COUNT && text[1] == '\0';
    return names ? static_cast<uint16_t>(text[0] - '0') : inForce;
}
