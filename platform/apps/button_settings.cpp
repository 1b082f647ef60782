/*
 * Reads and writes one button's settings through the Win16 profile calls, with section and key
 * names formatted from the panel and button numbers. Reads take each key's fallback and size from
 * the schema, and the mode stays text until ModeOf turns it into a number. Nothing is kept between
 * calls, so a read after a write asks the profile functions again. Programming a button first
 * probes whether its panel was ever written, which has to happen before its own first write.
 */
#include "platform/apps/button_settings.h"

#include "platform/win16.h"
#include "settings/hotkey_table_shape.h"

#include <strings.h>

namespace tolvex::apps {
namespace {

// Starts with a control character so that it differs from ordinary stored text. Getting it back
// means the key is absent, while a key stored empty reads as empty. A caller's read size must hold
// its eight characters and the terminator, or the comparison fails.
constexpr char kMissing[] = "\x01missing";

// wsprintf is not told the buffer's size: the formatted section name has to fit in 15 characters
// and the terminator.
std::string Section(int panel) {
    char section[16];
    wsprintf(section, PANEL_SECTION_FORMAT, panel);
    return section;
}

// key.name is itself the wsprintf format that takes the button number; the result may have at most
// 31 characters.
std::string Key(const SettingsKey& key, int button) {
    char name[32];
    wsprintf(name, key.name, button);
    return name;
}

std::string Read(const std::string& file, const std::string& section, const std::string& key,
                 const char* fallback, int size) {
    std::string value(size_t(size), '\0');
    int length = GetPrivateProfileString(section.c_str(), key.c_str(), fallback, value.data(), size,
                                         file.c_str());
    // The call returns the length without the terminator, so a size of 32 yields at most 31
    // characters and a longer value arrives cut.
    value.resize(size_t(length));
    return value;
}

// As the bar, the launcher and the table's rebuild read it.
std::string ReadButtonKey(const std::string& file, int panel, const SettingsKey& key, int button) {
    const std::string name = Key(key, button);
    // A key whose schema entry has no missing text falls back to its own name, so an absent key
    // does not read as empty.
    return Read(file, Section(panel), name, key.missing ? key.missing : name.c_str(), key.size);
}

void Write(const std::string& file, const std::string& section, const std::string& key,
           const std::string& value) {
    WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}

// The fresh values of a panel, as the library writes them on its first start.
void WriteFreshPanel(const std::string& file, const std::string& section) {
    Write(file, section, PANEL_NAME_KEY.name, PANEL_NAME_KEY.fresh);
    for (const SettingsKey* key : BUTTON_KEYS)
        for (int n = 1; n <= HOTKEY_BUTTONS; ++n)
            Write(file, section, Key(*key, n), key->fresh);
}

} // namespace

ButtonSettings ReadButtonSettings(int panel, int button, const std::string& file) {
    ButtonSettings settings;
    settings.label = ReadButtonKey(file, panel, LABEL_KEY, button);
    settings.program = ReadButtonKey(file, panel, PROGRAM_KEY, button);
    settings.arguments = ReadButtonKey(file, panel, ARGUMENTS_KEY, button);
    settings.mode = ReadButtonKey(file, panel, ARG_MODE_KEY, button);
    settings.hotkeyOn =
        HotkeySwitchedOn(ReadButtonKey(file, panel, USE_HOTKEY_KEY, button).c_str());
    settings.key = ParseDecimal(ReadButtonKey(file, panel, HOTKEY_KEY, button).c_str());
    settings.modifiers = ParseDecimal(ReadButtonKey(file, panel, MODIFIERS_KEY, button).c_str());
    settings.icon = ReadButtonKey(file, panel, ICON_KEY, button);
    return settings;
}

bool IsBlank(const ButtonSettings& button) {
    return button.program.empty() || strcasecmp(button.program.c_str(), PROGRAM_KEY.fresh) == 0;
}

std::optional<uint16_t> ModeOf(const ButtonSettings& button) {
    uint16_t mode = ArgModeOf(button.mode.c_str(), ARG_MODE_COUNT);
    return mode < ARG_MODE_COUNT ? std::optional<uint16_t>(mode) : std::nullopt;
}

const char* ModeName(uint16_t mode) {
    static const char* const kNames[ARG_MODE_COUNT] = {"No Args", "Source Args", "Dialog Args",
                                                       "Fixed Args"};
    return mode < ARG_MODE_COUNT ? kNames[mode] : "";
}

void WriteButtonProgram(int panel, int button, const ButtonProgram& program,
                        const std::string& file) {
    const std::string section = Section(panel);
    // Must come before the label is written: for button 1 that write would make the panel look
    // present, and the other buttons would never get their fresh values.
    if (Read(file, section, Key(LABEL_KEY, 1), kMissing, LABEL_KEY.size) == kMissing)
        WriteFreshPanel(file, section);
    Write(file, section, Key(LABEL_KEY, button), program.label);
    Write(file, section, Key(PROGRAM_KEY, button), program.program);
    Write(file, section, Key(ARGUMENTS_KEY, button), program.arguments);
    Write(file, section, Key(ARG_MODE_KEY, button), std::to_string(program.mode));
    Write(file, section, Key(ICON_KEY, button), program.icon);
}

std::optional<int> StoredPanelCount(const std::string& file) {
    std::string text =
        Read(file, SYSTEM_SECTION, PANEL_COUNT_KEY.name, kMissing, PANEL_COUNT_KEY.size);
    // Two cases count as missing: no such key, and a stored text equal to the schema's missing
    // text in either letter case.
    if (text == kMissing || strcasecmp(text.c_str(), PANEL_COUNT_KEY.missing) == 0)
        return std::nullopt;
    return ParsePanelCount(text.c_str());
}

} // namespace tolvex::apps
