#include "platform/x11/icon_theme.h"

#include <X11/Xatom.h>
#include <glib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace tolvex::x11 {
namespace {

const char* const kExtensions[] = {".png", ".svg", ".xpm"};

std::string Environment(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string Home() {
    return Environment("HOME", "");
}

std::vector<std::string> SplitColons(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t colon = text.find(':', start);
        std::string part = text.substr(start, colon - start);
        if (!part.empty())
            parts.push_back(part);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return parts;
}

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where icons and themes live, in the order they are searched.
const std::vector<std::string>& BaseFolders() {
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> list = {
            Home() + "/.icons", Environment("XDG_DATA_HOME", Home() + "/.local/share") + "/icons"};
        for (const std::string& dir :
             SplitColons(Environment("XDG_DATA_DIRS", "/usr/local/share:/usr/share")))
            list.push_back(dir + "/icons");
        list.push_back("/usr/share/pixmaps");
        return list;
    }();
    return folders;
}

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// Lists in these files are separated by commas.
KeyFile LoadKeyFile(const std::string& path) {
    KeyFile file(g_key_file_new());
    g_key_file_set_list_separator(file.get(), ',');
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr))
        return nullptr;
    return file;
}

std::string KeyString(GKeyFile* file, const char* group, const char* key) {
    char* value = g_key_file_get_string(file, group, key, nullptr);
    std::string text = value ? value : "";
    g_free(value);
    return text;
}

int KeyNumber(GKeyFile* file, const char* group, const char* key, int fallback) {
    GError* error = nullptr;
    int value = g_key_file_get_integer(file, group, key, &error);
    if (error) {
        g_error_free(error);
        return fallback;
    }
    return value;
}

std::vector<std::string> KeyList(GKeyFile* file, const char* group, const char* key) {
    std::vector<std::string> list;
    gsize count = 0;
    char** values = g_key_file_get_string_list(file, group, key, &count, nullptr);
    for (gsize i = 0; values && i < count; ++i)
        if (*values[i])
            list.push_back(values[i]);
    g_strfreev(values);
    return list;
}

// ---- The theme the user chose ----

uint32_t Card32(const unsigned char* p, bool bigEndian) {
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

size_t Padded(size_t length) {
    return (length + 3) & ~size_t(3);
}

// One string setting of the XSETTINGS manager's list, by name.
std::string XSettingsString(const unsigned char* data, size_t size, const std::string& wanted) {
    if (size < 12)
        return "";
    const bool big = data[0] == MSBFirst;
    const uint32_t count = Card32(data + 8, big);
    size_t at = 12;
    for (uint32_t i = 0; i < count && at + 4 <= size; ++i) {
        const unsigned char type = data[at];
        const size_t nameLength = big ? size_t(data[at + 2]) << 8 | data[at + 3]
                                      : size_t(data[at + 3]) << 8 | data[at + 2];
        at += 4;
        if (at + Padded(nameLength) + 4 > size)
            return "";
        std::string name(reinterpret_cast<const char*>(data + at), nameLength);
        at += Padded(nameLength) + 4; // the name, then the serial of its last change
        if (type == 0) {              // integer
            at += 4;
        } else if (type == 1) { // string
            if (at + 4 > size)
                return "";
            const size_t length = Card32(data + at, big);
            at += 4;
            if (length > size || at + length > size)
                return "";
            if (name == wanted)
                return std::string(reinterpret_cast<const char*>(data + at), length);
            at += Padded(length);
        } else if (type == 2) { // colour
            at += 8;
        } else {
            return "";
        }
    }
    return "";
}

std::string ThemeFromXSettings(::Display* display) {
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    Window owner = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
    if (owner == None)
        return "";
    Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, owner, property, 0, LONG_MAX / 4, False, property, &type,
                           &format, &count, &after, &data) != Success ||
        !data)
        return "";
    std::string theme = format == 8 ? XSettingsString(data, count, "Net/IconThemeName") : "";
    XFree(data);
    return theme;
}

std::vector<std::string> ConfigFolders() {
    std::vector<std::string> folders = {Environment("XDG_CONFIG_HOME", Home() + "/.config")};
    for (const std::string& dir : SplitColons(Environment("XDG_CONFIG_DIRS", "/etc/xdg")))
        folders.push_back(dir);
    return folders;
}

std::string FirstSetting(const char* file, const char* group, const char* key) {
    for (const std::string& folder : ConfigFolders())
        if (KeyFile settings = LoadKeyFile(folder + "/" + file))
            if (std::string value = KeyString(settings.get(), group, key); !value.empty())
                return value;
    return "";
}

std::string ThemeOfTheDesktop() {
    if (Environment("XDG_CURRENT_DESKTOP", "").find("KDE") != std::string::npos) {
        std::string theme = FirstSetting("kdeglobals", "Icons", "Theme");
        return theme.empty() ? "breeze" : theme;
    }
    for (const char* gtk : {"gtk-4.0/settings.ini", "gtk-3.0/settings.ini"})
        if (std::string theme = FirstSetting(gtk, "Settings", "gtk-icon-theme-name");
            !theme.empty())
            return theme;
    return "";
}

// ---- Themes ----

enum class DirType { Fixed, Scalable, Threshold };

struct ThemeDirectory {
    std::string path; // within the theme
    int size = 0, scale = 1, minSize = 0, maxSize = 0, threshold = 2;
    DirType type = DirType::Threshold;
};

struct Theme {
    std::vector<std::string> roots; // base/name of every base folder that has the theme
    std::vector<std::string> parents;
    std::vector<ThemeDirectory> directories;
};

DirType TypeOf(const std::string& text) {
    if (text == "Fixed")
        return DirType::Fixed;
    if (text == "Scalable")
        return DirType::Scalable;
    return DirType::Threshold;
}

ThemeDirectory ReadDirectory(GKeyFile* index, const std::string& path) {
    const char* group = path.c_str();
    ThemeDirectory directory;
    directory.path = path;
    directory.size = KeyNumber(index, group, "Size", 0);
    directory.scale = KeyNumber(index, group, "Scale", 1);
    directory.minSize = KeyNumber(index, group, "MinSize", directory.size);
    directory.maxSize = KeyNumber(index, group, "MaxSize", directory.size);
    directory.threshold = KeyNumber(index, group, "Threshold", 2);
    directory.type = TypeOf(KeyString(index, group, "Type"));
    return directory;
}

std::optional<Theme> ReadTheme(const std::string& name) {
    Theme theme;
    KeyFile index;
    for (const std::string& base : BaseFolders()) {
        std::string root = base + "/" + name;
        if (!IsFolder(root))
            continue;
        theme.roots.push_back(root);
        if (!index)
            index = LoadKeyFile(root + "/index.theme");
    }
    if (!index)
        return std::nullopt;
    const char* group = "Icon Theme";
    theme.parents = KeyList(index.get(), group, "Inherits");
    for (const char* list : {"Directories", "ScaledDirectories"})
        for (const std::string& path : KeyList(index.get(), group, list))
            if (g_key_file_has_group(index.get(), path.c_str()))
                theme.directories.push_back(ReadDirectory(index.get(), path));
    return theme;
}

const Theme* ThemeNamed(const std::string& name) {
    static std::map<std::string, std::optional<Theme>> themes;
    auto found = themes.find(name);
    if (found == themes.end())
        found = themes.emplace(name, ReadTheme(name)).first;
    return found->second ? &*found->second : nullptr;
}

bool MatchesSize(const ThemeDirectory& dir, int size) {
    if (dir.scale != 1)
        return false;
    switch (dir.type) {
    case DirType::Fixed: return dir.size == size;
    case DirType::Scalable: return dir.minSize <= size && size <= dir.maxSize;
    case DirType::Threshold:
        return dir.size - dir.threshold <= size && size <= dir.size + dir.threshold;
    }
    return false;
}

int SizeDistance(const ThemeDirectory& dir, int size) {
    const int scale = dir.scale;
    switch (dir.type) {
    case DirType::Fixed: return std::abs(dir.size * scale - size);
    case DirType::Scalable:
        if (size < dir.minSize * scale)
            return dir.minSize * scale - size;
        if (size > dir.maxSize * scale)
            return size - dir.maxSize * scale;
        return 0;
    case DirType::Threshold:
        if (size < (dir.size - dir.threshold) * scale)
            return (dir.size - dir.threshold) * scale - size;
        if (size > (dir.size + dir.threshold) * scale)
            return size - (dir.size + dir.threshold) * scale;
        return 0;
    }
    return INT_MAX;
}

// The theme's directories in the order a lookup tries them: those of the exact size first,
// then by their distance from it, each group in the theme's own order. The first file
// found is then the one the rules choose, after a few tries instead of one per directory.
const std::vector<const ThemeDirectory*>& SearchOrder(const Theme& theme, int size) {
    static std::map<std::pair<const Theme*, int>, std::vector<const ThemeDirectory*>> orders;
    auto known = orders.find({&theme, size});
    if (known != orders.end())
        return known->second;
    std::vector<const ThemeDirectory*> order;
    for (const ThemeDirectory& dir : theme.directories)
        order.push_back(&dir);
    auto rank = [size](const ThemeDirectory* dir) {
        return std::make_pair(MatchesSize(*dir, size) ? 0 : 1, SizeDistance(*dir, size));
    };
    std::stable_sort(
        order.begin(), order.end(),
        [&](const ThemeDirectory* a, const ThemeDirectory* b) { return rank(a) < rank(b); });
    return orders[{&theme, size}] = std::move(order);
}

std::string LookUpIcon(const Theme& theme, const std::string& name, int size) {
    for (const ThemeDirectory* dir : SearchOrder(theme, size))
        for (const std::string& root : theme.roots)
            for (const char* extension : kExtensions)
                if (std::string path = root + "/" + dir->path + "/" + name + extension;
                    IsFile(path))
                    return path;
    return "";
}

std::string FindInTheme(const std::string& themeName, const std::string& name, int size,
                        std::set<std::string>& visited) {
    if (!visited.insert(themeName).second)
        return "";
    const Theme* theme = ThemeNamed(themeName);
    if (!theme)
        return "";
    if (std::string path = LookUpIcon(*theme, name, size); !path.empty())
        return path;
    for (const std::string& parent : theme->parents)
        if (std::string path = FindInTheme(parent, name, size, visited); !path.empty())
            return path;
    return "";
}

std::string LookUpFallback(const std::string& name) {
    for (const std::string& base : BaseFolders())
        for (const char* extension : kExtensions)
            if (std::string path = base + "/" + name + extension; IsFile(path))
                return path;
    return "";
}

} // namespace

const std::string& UserIconTheme(::Display* display) {
    static const std::string theme = [display] {
        std::string chosen = ThemeFromXSettings(display);
        if (chosen.empty())
            chosen = ThemeOfTheDesktop();
        return chosen.empty() ? std::string("hicolor") : chosen;
    }();
    return theme;
}

std::string FindThemeIcon(::Display* display, const std::string& name, int size) {
    static std::map<std::pair<std::string, int>, std::string> found;
    auto key = std::make_pair(name, size);
    if (auto known = found.find(key); known != found.end())
        return known->second;
    std::set<std::string> visited;
    std::string path = FindInTheme(UserIconTheme(display), name, size, visited);
    if (path.empty())
        path = FindInTheme("hicolor", name, size, visited);
    if (path.empty())
        path = LookUpFallback(name);
    return found[key] = path;
}

} // namespace tolvex::x11
