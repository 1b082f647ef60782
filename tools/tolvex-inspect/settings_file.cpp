// Reads Tolvex.ini through the platform's profile calls, with the library's defaults
// and buffer sizes, so that every value is what the bar and the hook would see.
#include "inspect.h"
#include "platform/kernel/profile.h"
#include "platform/win16.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inspect {
namespace {

std::string Read(const Settings& s, const std::string& section, const std::string& key,
                 const char* defaultText, int size) {
    std::string buffer(size, '\0');
    GetPrivateProfileString(section.c_str(), key.c_str(), defaultText, buffer.data(), size,
                            s.path.c_str());
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// Labels and panel names hold characters, not bytes: UTF-8 sequences, else single bytes.
std::string ReadCharacters(const Settings& s, const std::string& section, const std::string& key,
                           const char* defaultText, int characters) {
    std::string text = Read(s, section, key, defaultText, characters * 4 + 1);
    const char* end = text.c_str();
    for (int i = 0; i < characters && *end; ++i) {
        end = AnsiNext(end);
    }
    text.resize(size_t(end - text.c_str()));
    return text;
}

std::string Key(const char* stem, int number) {
    return stem + std::to_string(number);
}

Entry ReadHotkey(const Settings& s, const std::string& section, int n) {
    Entry e;
    e.enabled = Read(s, section, Key("bhotkey", n), "0", 10) == "0" ? 0 : 1;
    e.key = ParseDecimal(Read(s, section, Key("hotkey", n), "0", 10));
    e.modifiers = ParseDecimal(Read(s, section, Key("modkey", n), "0", 10));
    return e;
}

void ReadPanel(Settings& s, int p, const std::set<std::string>& sections) {
    std::string section = "user" + std::to_string(p);
    Panel& panel = s.panels[p];
    panel.hasSection = sections.count(section) > 0;
    panel.name = ReadCharacters(s, section, "panel", "unknown panel", 30);
    for (int n = 1; n <= BUTTONS; ++n) {
        Button& b = panel.buttons[n - 1];
        std::string label = Key("button", n);
        b.label = ReadCharacters(s, section, label, label.c_str(), 9);
        b.program = Read(s, section, Key("cmd", n), "", 128);
        b.argMode = Read(s, section, Key("sarg", n), "", 10);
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

// The profile calls treat a missing file as empty; the tool must tell the two apart.
bool CheckReadable(const std::string& path, std::string* error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char probe;
    bool readable = regular && read(fd, &probe, 1) >= 0;
    close(fd);
    if (!regular || !readable) {
        *error = path + ": not a readable file";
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
    s.countText = Read(s, "butsys", "usenum", "ERROR", 10);
    s.hasCount = strcasecmp(s.countText.c_str(), "ERROR") != 0;
    if (s.hasCount) {
        s.storedCount = uint16_t(ParsePanelCount(s.countText));
        s.panelCount = s.storedCount > MAX_PANELS ? 2 : s.storedCount;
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
        for (int b = 0; b < BUTTONS; ++b) {
            table[p][b] = settings.panels[p].buttons[b].hotkey;
        }
    }
    return table;
}

} // namespace inspect
