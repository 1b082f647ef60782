#include "tests/support/own_process.h"
#include "tests/support/file_bytes.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

struct StatFields {
    char state = 0;
    pid_t parent = 0;
};

// /proc/<pid>/stat: "pid (name) state ppid ...", where the name may hold blanks and
// parentheses.
StatFields ParseStat(const std::string& stat) {
    StatFields fields;
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return fields;
    std::istringstream words(stat.substr(close + 2));
    words >> fields.state >> fields.parent;
    return fields;
}

pid_t ParentInStat(const std::string& stat) {
    return ParseStat(stat).parent;
}

StatFields StatOf(pid_t pid) {
    return ParseStat(ReadFileBytes("/proc/" + std::to_string(pid) + "/stat"));
}

} // namespace

int ChildProcessCount() {
    int count = 0;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr)
        count += ParentInStat(ReadFileBytes(std::string("/proc/") + entry->d_name + "/stat")) ==
                 getpid();
    if (proc)
        closedir(proc);
    return count;
}

int OpenDescriptorCount() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    while (dirent* entry = fds ? readdir(fds) : nullptr)
        count += entry->d_name[0] != '.';
    if (fds)
        closedir(fds);
    return count - (fds ? 1 : 0); // the listing's own
}

bool IsOwnChild(pid_t pid) {
    return pid > 1 && pid != getpid() && StatOf(pid).parent == getpid();
}

bool IsRunningChild(pid_t pid) {
    return IsOwnChild(pid) && StatOf(pid).state != 'Z';
}

std::optional<pid_t> PidInFile(const std::string& path) {
    std::string text = ReadFileBytes(path);
    size_t end = text.find('\n');
    if (end == 0 || end == std::string::npos || text.find_first_not_of("0123456789") != end)
        return std::nullopt;
    long pid = std::strtol(text.c_str(), nullptr, 10);
    return pid > 1 && pid < (1L << 22) ? std::optional<pid_t>(pid_t(pid)) : std::nullopt;
}

bool SignalOwnChild(pid_t pid, int signal) {
    return IsOwnChild(pid) && kill(pid, signal) == 0;
}

AdoptingOrphans::AdoptingOrphans() {
    prctl(PR_GET_CHILD_SUBREAPER, &before_);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

AdoptingOrphans::~AdoptingOrphans() {
    prctl(PR_SET_CHILD_SUBREAPER, before_);
}
