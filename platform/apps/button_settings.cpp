#include "platform/apps/button_settings.h"

#include "platform/kernel/library_numbers.h"
#include "platform/win16.h"

#include <strings.h>

namespace tolvex::apps {
namespace {

constexpr char kMissing[] = "\x01missing";

// The reading sizes of the bar, the launcher and the table's rebuild, with room for labels
// of nine characters of up to four bytes each.
constexpr int kLabelSize = kLabelCharacters * 4 + 1;
constexpr int kCommandSize = int(kCommandBytes) + 1;
constexpr int kNumberSize = 10;
constexpr int kIconSize = 1024;

std::string Section(int panel) {
    return "user" + std::to_string(panel);
}

std::string Key(const char* stem, int button) {
    return stem + std::to_string(button);
}

std::string Read(const std::string& file, const std::string& section, const std::string& key,
                 const char* fallback, int size) {
    std::string value(size_t(size), '\0');
    int length = GetPrivateProfileString(section.c_str(), key.c_str(), fallback, value.data(), size,
                                         file.c_str());
    value.resize(size_t(length));
    return value;
}

void Write(const std::string& file, const std::string& section, const std::string& key,
           const std::string& value) {
    WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}

std::string IconKey(int button) {
    char key[16];
    wsprintf(key, kIconKeyFormat, button);
    return key;
}

// The fresh values of a panel, as the library writes them on its first start.
void WriteFreshPanel(const std::string& file, const std::string& section) {
    Write(file, section, "panel", "Unprogrammed panel");
    for (int n = 1; n <= 12; ++n) {
        Write(file, section, Key("button", n), "Blank");
        Write(file, section, Key("cmd", n), "none");
        Write(file, section, Key("arg", n), "none");
        for (const char* stem : {"sarg", "bhotkey", "hotkey", "modkey"})
            Write(file, section, Key(stem, n), "0");
    }
}

} // namespace

ButtonSettings ReadButtonSettings(int panel, int button, const std::string& file) {
    const std::string section = Section(panel);
    ButtonSettings settings;
    settings.label =
        Read(file, section, Key("button", button), Key("button", button).c_str(), kLabelSize);
    settings.program = Read(file, section, Key("cmd", button), "", kCommandSize);
    settings.arguments = Read(file, section, Key("arg", button), "", kCommandSize);
    settings.mode = Read(file, section, Key("sarg", button), "", kNumberSize);
    settings.hotkeyOn = Read(file, section, Key("bhotkey", button), "0", kNumberSize) != "0";
    settings.key = LibraryDecimal(Read(file, section, Key("hotkey", button), "0", kNumberSize));
    settings.modifiers =
        LibraryDecimal(Read(file, section, Key("modkey", button), "0", kNumberSize));
    settings.icon = Read(file, section, IconKey(button), "", kIconSize);
    return settings;
}

bool IsBlank(const ButtonSettings& button) {
    return button.program.empty() || strcasecmp(button.program.c_str(), "none") == 0;
}

std::optional<ArgumentMode> ModeOf(const ButtonSettings& button) {
    if (button.mode.size() != 1 || button.mode[0] < '0' || button.mode[0] > '3')
        return std::nullopt;
    return ArgumentMode(button.mode[0] - '0');
}

const char* ModeName(ArgumentMode mode) {
    static const char* const kNames[] = {"No Args", "Source Args", "Dialog Args", "Fixed Args"};
    return kNames[mode];
}

void WriteButtonProgram(int panel, int button, const ButtonProgram& program,
                        const std::string& file) {
    const std::string section = Section(panel);
    if (Read(file, section, "button1", kMissing, kLabelSize) == kMissing)
        WriteFreshPanel(file, section);
    Write(file, section, Key("button", button), program.label);
    Write(file, section, Key("cmd", button), program.program);
    Write(file, section, Key("arg", button), program.arguments);
    Write(file, section, Key("sarg", button), std::to_string(int(program.mode)));
    Write(file, section, IconKey(button), program.icon);
}

std::optional<int> StoredPanelCount(const std::string& file) {
    std::string text = Read(file, "butsys", "usenum", kMissing, kNumberSize);
    if (text == kMissing || strcasecmp(text.c_str(), "ERROR") == 0)
        return std::nullopt;
    return LibraryPanelCount(text);
}

} // namespace tolvex::apps
