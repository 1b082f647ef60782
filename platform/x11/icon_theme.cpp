/*
 * Resolves an icon name to a file path by walking the themes on disk. A lookup goes through the
 * user's theme and its ancestors, then hicolor, then unthemed files in the base folders, and stops
 * at the first file that exists. Base folders, parsed themes, directory orders and answers are
 * held in function statics that are not refreshed, so changes on disk or in the settings show at
 * the next start. Theme records must stay where they are once read, because the directory orders
 * point into them.
 */
#include "platform/x11/icon_theme.h"
#include "platform/x11/theme_directories.h"
#include "platform/x11/xsettings.h"

#include <X11/Xatom.h>
#include <glib.h>

#include <climits>
#include <cstdlib>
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
    // A variable set to nothing counts as unset.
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
        // With no colon left, the count is huge and substr takes the rest of the text. Empty parts
        // are dropped, so a::b gives a and b.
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
    // With only HOME=/home/me set, the list is /home/me/.icons, /home/me/.local/share/icons,
    // /usr/local/share/icons, /usr/share/icons and /usr/share/pixmaps.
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
    // Set before any list is read, as GLib splits at semicolons by default.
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
    // GLib returns 0 on failure, so only the error tells a missing or malformed number from a real
    // 0.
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

std::string ThemeFromXSettings(::Display* display) {
    // The settings manager of a screen owns a selection named after it, _XSETTINGS_S0 for screen
    // 0, and keeps the settings in a property of the owning window.
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    Window owner = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
    if (owner == None)
        return "";
    Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property still returns Success, only without data, so both are tested.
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
    // The user's folder comes first. A file that lacks the key, or has it empty, passes the search
    // on to the next folder.
    for (const std::string& folder : ConfigFolders())
        if (KeyFile settings = LoadKeyFile(folder + "/" + file))
            if (std::string value = KeyString(settings.get(), group, key); !value.empty())
                return value;
    return "";
}

std::string ThemeOfTheDesktop() {
    // The variable can list several desktops, so KDE is looked for anywhere in it. When it is
    // found, the GTK files are not read.
    if (Environment("XDG_CURRENT_DESKTOP", "").find("KDE") != std::string::npos) {
        std::string theme = FirstSetting("kdeglobals", "Icons", "Theme");
        return theme.empty() ? "breeze" : theme;
    }
    // The GTK 4 file is tried in every config folder before any GTK 3 one.
    for (const char* gtk : {"gtk-4.0/settings.ini", "gtk-3.0/settings.ini"})
        if (std::string theme = FirstSetting(gtk, "Settings", "gtk-icon-theme-name");
            !theme.empty())
            return theme;
    return "";
}

// ---- Themes ----

struct Theme {
    std::vector<std::string> roots; // base/name of every base folder that has the theme
    std::vector<std::string> parents;
    // Not to be changed once read: DirectoriesBySize keeps pointers to the elements.
    std::vector<ThemeDirectory> directories;
};

ThemeDirectory ReadDirectory(GKeyFile* index, const std::string& path) {
    const char* group = path.c_str();
    ThemeDirectory directory;
    directory.path = path;
    directory.size = KeyNumber(index, group, "Size", 0);
    directory.scale = KeyNumber(index, group, "Scale", 1);
    // Size has to be read before this, being the default of both bounds: Size=48 with neither key
    // gives a range of 48 to 48.
    directory.minSize = KeyNumber(index, group, "MinSize", directory.size);
    directory.maxSize = KeyNumber(index, group, "MaxSize", directory.size);
    directory.threshold = KeyNumber(index, group, "Threshold", 2);
    directory.type = DirTypeOf(KeyString(index, group, "Type"));
    return directory;
}

std::optional<Theme> ReadTheme(const std::string& name) {
    Theme theme;
    KeyFile index;
    for (const std::string& base : BaseFolders()) {
        std::string root = base + "/" + name;
        if (!IsFolder(root))
            continue;
        // Every folder that has the theme counts as a root, even one without an index, so a user's
        // folder can add icons to an installed theme. The first index that loads describes them
        // all.
        theme.roots.push_back(root);
        if (!index)
            index = LoadKeyFile(root + "/index.theme");
    }
    if (!index)
        return std::nullopt;
    const char* group = "Icon Theme";
    theme.parents = KeyList(index.get(), group, "Inherits");
    // A listed directory without a group of its own is skipped, since nothing tells its size.
    for (const char* list : {"Directories", "ScaledDirectories"})
        for (const std::string& path : KeyList(index.get(), group, list))
            if (g_key_file_has_group(index.get(), path.c_str()))
                theme.directories.push_back(ReadDirectory(index.get(), path));
    return theme;
}

const Theme* ThemeNamed(const std::string& name) {
    // Names without a theme are kept as well, so they are not looked for on disk again. A map does
    // not move its elements, which keeps the returned pointers, and the keys DirectoriesBySize
    // makes of them, valid.
    static std::map<std::string, std::optional<Theme>> themes;
    auto found = themes.find(name);
    if (found == themes.end())
        found = themes.emplace(name, ReadTheme(name)).first;
    return found->second ? &*found->second : nullptr;
}

// The search order of each theme and size, kept.
const std::vector<const ThemeDirectory*>& DirectoriesBySize(const Theme& theme, int size) {
    static std::map<std::pair<const Theme*, int>, std::vector<const ThemeDirectory*>> orders;
    auto known = orders.find({&theme, size});
    if (known != orders.end())
        return known->second;
    std::vector<const ThemeDirectory*> order;
    for (size_t index : SearchOrder(theme.directories, size))
        order.push_back(&theme.directories[index]);
    return orders[{&theme, size}] = std::move(order);
}

std::string LookUpIcon(const Theme& theme, const std::string& name, int size) {
    // The directory order weighs most, then the root, then the extension: an .xpm in the first
    // directory beats a .png in the second.
    for (const ThemeDirectory* dir : DirectoriesBySize(theme, size))
        for (const std::string& root : theme.roots)
            for (const char* extension : kExtensions)
                if (std::string path = root + "/" + dir->path + "/" + name + extension;
                    IsFile(path))
                    return path;
    return "";
}

std::string FindInTheme(const std::string& themeName, const std::string& name, int size,
                        std::set<std::string>& visited) {
    // Themes can inherit from each other in a circle or share a parent; this ends the circle and
    // searches each name once per lookup.
    if (!visited.insert(themeName).second)
        return "";
    const Theme* theme = ThemeNamed(themeName);
    if (!theme)
        return "";
    if (std::string path = LookUpIcon(*theme, name, size); !path.empty())
        return path;
    // Depth first: the first parent's own ancestors are searched before the second parent.
    for (const std::string& parent : theme->parents)
        if (std::string path = FindInTheme(parent, name, size, visited); !path.empty())
            return path;
    return "";
}

std::string LookUpFallback(const std::string& name) {
    // Size plays no part here; the first matching file is taken.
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
    // Empty answers are kept too, so a missing name costs one search per size.
    static std::map<std::pair<std::string, int>, std::string> found;
    auto key = std::make_pair(name, size);
    if (auto known = found.find(key); known != found.end())
        return known->second;
    std::set<std::string> visited;
    std::string path = FindInTheme(UserIconTheme(display), name, size, visited);
    // The visited set carries over, so if the user's theme already led to hicolor this returns at
    // once.
    if (path.empty())
        path = FindInTheme("hicolor", name, size, visited);
    if (path.empty())
        path = LookUpFallback(name);
    return found[key] = path;
}

} // namespace tolvex::x11
