// GetWindowsDirectory over TOLVEX_WINDIR, XDG_CONFIG_HOME or ~/.config.
#include "platform/kernel/windows_directory.h"
#include "platform/kernel/dos_paths.h"
#include "platform/kernel/platform_settings.h"
#include "platform/win16.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace tolvex {
namespace {

// The error_code form does not throw for a current directory that is gone; the root stands in for
// it.
std::string CurrentDirectoryNow() {
    std::error_code error;
    std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string("/") : here.string();
}

// Taken when the platform is loaded, before any launch can change the current directory.
const std::string g_startDirectory = CurrentDirectoryNow();

std::string HomeDirectory() {
    if (const char* home = getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

// An empty setting counts as unset, and a relative XDG_CONFIG_HOME is passed over for the home
// directory.
std::string ConfiguredDirectory() {
    if (std::optional<std::string> windir = PlatformSettingValue(PlatformSetting::WindowsDirectory);
        windir && !windir->empty())
        return *windir;
    if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/tolvex";
    return HomeDirectory() + "/.config/tolvex";
}

} // namespace

std::string FromStartDirectory(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    return (std::filesystem::path(g_startDirectory) / path).string();
}

std::string ConfiguredWindowsDirectory() {
    namespace fs = std::filesystem;
    // lexically_normal works on the text alone, without following links, and keeps a trailing
    // slash. The loop below drops it but leaves the root as "/".
    fs::path path = fs::path(FromStartDirectory(ConfiguredDirectory())).lexically_normal();
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string WindowsDirectoryHostPath() {
    std::string text = ConfiguredWindowsDirectory();
    std::error_code error;
    // With the error_code a failure does not throw, and the path is returned either way.
    std::filesystem::create_directories(text, error);
    return text;
}

} // namespace tolvex

extern "C" UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    std::string host = tolvex::WindowsDirectoryHostPath();
    // A host path with no DOS form is shown as it is.
    std::string shown = tolvex::HostToDosPath(host).value_or(host);
    // Too small a buffer gets an empty string and the size needed with the terminator; success
    // returns the length without it. Ten characters need a size of 11: size 10 returns 11, size 11
    // returns 10.
    if (shown.size() + 1 > size) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return UINT(std::min<size_t>(shown.size() + 1, 0xFFFF));
    }
    std::memcpy(buffer, shown.c_str(), shown.size() + 1);
    return UINT(shown.size());
}
