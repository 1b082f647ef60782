// Where the control socket of a display lives, in a folder only its user can enter.
#include "platform/control/control.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace control {
namespace {

// Works out the name and the path of a display's control socket. An explicit argument goes before
// an environment variable, and an unset variable counts as an empty one. When neither gives a
// path, a folder is made if need be and its owner and mode are checked before a path inside it is
// returned. SocketPath reports failure as an empty string with the reason in error.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An X display name without its screen: ":0.1" and ":0" are one display.
std::string WithoutScreen(std::string name) {
    size_t colon = name.rfind(':');
    size_t dot = name.rfind('.');
    // The dot must follow the colon, so that a dot in a host name stays: "a.b:0" is left whole.
    if (colon != std::string::npos && dot != std::string::npos && dot > colon)
        name.erase(dot);
    return name;
}

} // namespace

bool IsPrivateFolder(const std::string& folder) {
    struct stat info;
    // lstat does not follow a symbolic link, so a link to a folder fails S_ISDIR. The mask 077
    // refuses a mode with any bit for group or others.
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

bool MakePrivateFolder(const std::string& folder, std::string* error) {
    // An existing entry is no error yet, but mkdir leaves its owner and mode as they were, hence
    // the check below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (!IsPrivateFolder(folder)) {
        *error = folder + " is not a folder of this user's own with mode 0700";
        return false;
    }
    return true;
}

std::string DisplaySocketName(const std::string& display) {
    std::string chosen = display.empty() ? Environment("TOLVEX_DISPLAY") : display;
    std::string x = Environment("DISPLAY");
    if (chosen == "headless" || x.empty())
        return "headless";
    std::string name = "x11" + WithoutScreen(x);
    // The name becomes one path component, so a slash must not survive; ":0" gives "x11:0"
    // unchanged.
    for (char& c : name)
        if (c == '/' || c < 0x21 || c > 0x7E)
            c = '_';
    return name;
}

std::string SocketPath(const std::string& override, const std::string& displayName,
                       std::string* error) {
    std::string path = override.empty() ? Environment("TOLVEX_SOCKET") : override;
    if (path.empty()) {
        std::string runtime = Environment("XDG_RUNTIME_DIR");
        std::string folder = !runtime.empty() && runtime[0] == '/'
                                 ? runtime + "/tolvex"
                                 : "/tmp/tolvex-" + std::to_string(geteuid());
        if (!MakePrivateFolder(folder, error))
            return {};
        path = folder + "/" + displayName;
    }
    // The equal case is refused too, as the terminating NUL needs the last byte.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        *error = "the socket path " + path + " is too long for a Unix socket";
        return {};
    }
    return path;
}

} // namespace control
