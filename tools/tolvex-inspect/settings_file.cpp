// Reads the settings file through the platform's profile calls, with the defaults and
// buffer sizes of the settings schema, so that every value is what the bar and the hook
// would see.
#include "inspect.h"
#include "platform/kernel/plain_file.h"
#include "platform/kernel/profile.h"
#include "platform/win16.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <strings.h>
#include <unistd.h>

namespace inspect {
namespace {

// A key as the bar reads it; a button key of button n.
std::string Read(const Settings& s, const std::string& section, const SettingsKey& key, int n = 0) {
    char name[64];
    std::snprintf(name, sizeof name, key.name, n);
    std::string buffer(key.size, '\0');
    GetPrivateProfileString(section.c_str(), name, key.missing ? key.missing : name, buffer.data(),
                            key.size, s.path.c_str());
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// Labels and panel names hold characters, not bytes: UTF-8 sequences, else single bytes.
std::string ReadCharacters(const Settings& s, const std::string& section, const SettingsKey& key,
                           int n, int characters) {
    std::string text = Read(s, section, key, n);
    const char* end = text.c_str();
    for (int i = 0; i < characters && *end; ++i) {
        end = AnsiNext(end);
    }
    text.resize(size_t(end - text.c_str()));
    return text;
}

Entry ReadHotkey(const Settings& s, const std::string& section, int n) {
    Entry e;
    e.enabled = HotkeySwitchedOn(Read(s, section, USE_HOTKEY_KEY, n).c_str()) ? 1 : 0;
    e.key = ParseDecimal(Read(s, section, HOTKEY_KEY, n).c_str());
    e.modifiers = ParseDecimal(Read(s, section, MODIFIERS_KEY, n).c_str());
    return e;
}

void ReadPanel(Settings& s, int p, const std::set<std::string>& sections) {
    char section[32];
    std::snprintf(section, sizeof section, PANEL_SECTION_FORMAT, p);
    Panel& panel = s.panels[p];
    panel.hasSection = sections.count(section) > 0;
    panel.name = ReadCharacters(s, section, PANEL_NAME_KEY, 0, PANEL_NAME_CHARACTERS);
    for (int n = 1; n <= HOTKEY_BUTTONS; ++n) {
        Button& b = panel.buttons[n - 1];
        b.label = ReadCharacters(s, section, LABEL_KEY, n, LABEL_CHARACTERS);
        b.program = Read(s, section, PROGRAM_KEY, n);
        b.argMode = Read(s, section, ARG_MODE_KEY, n);
        b.hotkey = ReadHotkey(s, section, n);
    }
}

std::set<std::string> LowerCaseSections(const std::string& path) {
    std::set<std::string> names;
    for (std::string name : tolvex::ProfileSections(path)) {
        for (char& c : name) {
            c = char(tolower(static_cast<unsigned char>(c)));
        }
        names.insert(name);
    }
    return names;
}

// The profile calls treat a missing file as empty; the tool must tell the two apart. A
// FIFO or a device in the file's place is refused before it is opened, as the bar does.
bool CheckReadable(const std::string& path, std::string* error) {
    std::string why;
    int fd = tolvex::OpenPlainFile(path, O_RDONLY, tolvex::Links::OwnOnly, &why);
    if (fd < 0) {
        *error = path + ": " + why;
        return false;
    }
    char probe;
    bool readable = read(fd, &probe, 1) >= 0;
    int failure = errno;
    close(fd);
    if (!readable) {
        *error = path + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

} // namespace

std::optional<Settings> ReadSettings(const std::string& path, std::string* error) {
    if (!CheckReadable(path, error)) {
        return std::nullopt;
    }
    Settings s;
    s.path = path;
    s.countText = Read(s, SYSTEM_SECTION, PANEL_COUNT_KEY);
    s.hasCount = strcasecmp(s.countText.c_str(), PANEL_COUNT_KEY.missing) != 0;
    if (s.hasCount) {
        s.storedCount = uint16_t(ParsePanelCount(s.countText.c_str()));
        s.panelCount = s.storedCount > MAX_PANELS ? FRESH_PANEL_COUNT : s.storedCount;
    }
    std::set<std::string> sections = LowerCaseSections(path);
    for (int p = 1; p <= MAX_PANELS; ++p) {
        ReadPanel(s, p, sections);
    }
    return s;
}

Table BuildTable(const Settings& settings) {
    Table table{};
    for (int p = 1; p <= settings.panelCount; ++p) {
        for (int b = 0; b < HOTKEY_BUTTONS; ++b) {
            table[p][b] = settings.panels[p].buttons[b].hotkey;
        }
    }
    return table;
}

} // namespace inspect
