/*
 * Ties an X connection and a configuration to the compositor's process. ServerOfCompositor asks
 * the kernel who is at the far end of the socket and compares that process, then its parent, with
 * the compositor's pid. CompositorConfigReader pairs an environment, taken at the time of the
 * call, with a plain file reader.
 */
#include "platform/compositor/compositor_peer.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace tolvex::compositor {
namespace {

pid_t ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name may hold ')' as well, so the last one counts: in "42 (a) b) S 7" the state is S and
    // the parent 7.
    size_t close = line.rfind(')'); // the command name may hold blanks
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

std::map<std::string, std::string> EnvironmentOf(pid_t pid) {
    std::map<std::string, std::string> variables;
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
    std::string entry;
    bool read = false;
    while (pid > 0 && std::getline(file, entry, '\0')) {
        read = true;
        if (size_t equals = entry.find('='); equals != std::string::npos)
            variables.emplace(entry.substr(0, equals), entry.substr(equals + 1));
    }
    // Falls back only when not one entry was read, so the two environments never mix.
    if (!read)
        for (char** at = environ; *at; ++at)
            if (const char* equals = std::strchr(*at, '='))
                variables.emplace(std::string(*at, size_t(equals - *at)), equals + 1);
    return variables;
}

std::optional<std::string> FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

bool ServerOfCompositor(int serverConnection, pid_t compositor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    // A compositor of 0 must be refused: ParentOf also gives 0 for a process it cannot read, and
    // the two would match.
    if (serverConnection < 0 || compositor <= 0 ||
        getsockopt(serverConnection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0)
        return false;
    return peer.pid == compositor || ParentOf(peer.pid) == compositor;
}

ConfigReader CompositorConfigReader(pid_t compositor) {
    return {EnvironmentOf(compositor), FileText};
}

} // namespace tolvex::compositor
