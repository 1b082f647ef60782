// The login entry of the XDG autostart folder, so that a desktop session starts the bar.
#include "host/host.h"
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace host {
namespace {

namespace fs = std::filesystem;

// XDG_CONFIG_HOME counts only when absolute, as the base directory rules say.
std::optional<fs::path> ConfigHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        return fs::path(config);
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') {
        return std::nullopt;
    }
    return fs::path(home) / ".config";
}

std::optional<std::string> ThisProgram() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return program.string();
}

// The program as one quoted word of an Exec key: the characters that the quoting gives a
// meaning escaped, then the value escapes of every string key. A path with a control
// character cannot be written.
std::optional<std::string> ExecWord(const std::string& path) {
    std::string word = "\"";
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return std::nullopt;
        }
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            word += "\\\\"; // a backslash for the quoting, written as \\ in the file
            if (c == '\\') {
                word += "\\\\";
                continue;
            }
        }
        word += c == '%' ? std::string("%%") : std::string(1, c);
    }
    return word + "\"";
}

// The program as a string value, for TryExec: only the value escapes.
std::string ValueOf(const std::string& path) {
    std::string value;
    for (char c : path)
        value += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return value;
}

// The bar alone, as the menu entry starts it; TryExec keeps a session from starting a
// program that has been removed since.
std::string Entry(const std::string& exec, const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tolvex\n"
           "Comment=Programmable button bar with system-wide hotkeys\n"
           "Exec=" +
           exec +
           " --bar-only\n"
           "TryExec=" +
           ValueOf(program) +
           "\n"
           "Icon=tolvex\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

int Refuse(const std::string& message) {
    tolvex::Warn("%s", message.c_str());
    return 2;
}

} // namespace

int SetAutostart(bool on) {
    std::optional<fs::path> config = ConfigHome();
    if (!config) {
        return Refuse("no home directory for the autostart entry (set HOME or XDG_CONFIG_HOME)");
    }
    const fs::path entry = *config / "autostart" / "tolvex.desktop";
    std::error_code error;
    if (!on) {
        bool removed = fs::remove(entry, error);
        if (error) {
            return Refuse("cannot remove " + entry.string() + ": " + error.message());
        }
        std::printf("%s %s\n", removed ? "removed" : "no autostart entry at", entry.c_str());
        return 0;
    }
    std::optional<std::string> program = ThisProgram();
    std::optional<std::string> exec = program ? ExecWord(*program) : std::nullopt;
    if (!exec) {
        return Refuse("cannot name this program in an autostart entry");
    }
    fs::create_directories(entry.parent_path(), error);
    if (error) {
        return Refuse("cannot create " + entry.parent_path().string() + ": " + error.message());
    }
    if (!tolvex::ReplaceFileAtomically(entry.string(), Entry(*exec, *program))) {
        return Refuse("cannot write " + entry.string() + ": " + std::strerror(errno));
    }
    std::printf("wrote %s\n", entry.c_str());
    return 0;
}

} // namespace host
