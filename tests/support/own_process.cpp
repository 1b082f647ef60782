/*
 * Reads what the kernel publishes under /proc to tell which processes descend directly from this
 * one, how many descriptors it holds and how much processor time a process has used. The process
 * queries share one parser of stat lines, applied either to a single id or to every numbered entry
 * of /proc. A line that can't be parsed leaves parent at 0, which matches no real process here, so
 * a vanished process drops out of counts and checks by itself. Signals pass through the same
 * parentage check first.
 */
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
    std::string name;
    char state = 0;
    pid_t parent = 0;
    bool timed = false; // the processor times below were read
    unsigned long long userTicks = 0, systemTicks = 0;
};

// "/proc/<pid>/stat" holds "pid (name) state ppid ...", where the name may hold blanks and
// parentheses; user and system time are the 14th and 15th fields, in clock ticks.
StatFields FieldsOfStat(const std::string& stat) {
    // The first opening and the last closing parenthesis bound the name, so "7 (a) b) S 3" gives
    // the name "a) b", state S and parent 3.
    size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(close + 2));
    StatFields parsed{stat.substr(open + 1, close - open - 1)};
    fields >> parsed.state >> parsed.parent;
    std::string skipped;
    // State and parent were fields 3 and 4; skipping the nine words 5 to 13 leaves the stream at
    // field 14.
    for (int field = 5; field < 14; ++field)
        fields >> skipped;
    parsed.timed = static_cast<bool>(fields >> parsed.userTicks >> parsed.systemTicks);
    return parsed;
}

StatFields StatOf(pid_t pid) {
    return FieldsOfStat(ReadFileBytes("/proc/" + std::to_string(pid) + "/stat"));
}

// The fields of every process of the machine, by id.
template <typename Visit> void EachProcess(Visit visit) {
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr)
        if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9')
            visit(static_cast<pid_t>(std::stol(entry->d_name)),
                  FieldsOfStat(ReadFileBytes(std::string("/proc/") + entry->d_name + "/stat")));
    if (proc)
        closedir(proc);
}

} // namespace

int ChildProcessCount() {
    int count = 0;
    EachProcess([&](pid_t, const StatFields& fields) { count += fields.parent == getpid(); });
    return count;
}

std::vector<pid_t> ChildProcessIds(const std::string& name, pid_t parent) {
    if (parent == 0)
        parent = getpid();
    std::vector<pid_t> ids;
    EachProcess([&](pid_t id, const StatFields& fields) {
        // The kernel's copy of the name is already cut, so the wanted name is cut the same way;
        // otherwise a longer one would never match.
        if (fields.parent == parent && fields.name == name.substr(0, 15))
            ids.push_back(id);
    });
    return ids;
}

int OpenDescriptorCount() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    while (dirent* entry = fds ? readdir(fds) : nullptr)
        count += entry->d_name[0] != '.';
    if (fds)
        closedir(fds);
    // The open listing is itself a descriptor and shows up in its own folder, hence the one taken
    // off.
    return count - (fds ? 1 : 0); // the listing's own
}

bool IsOwnChild(pid_t pid) {
    return pid > 1 && pid != getpid() && StatOf(pid).parent == getpid();
}

std::optional<double> ProcessorSeconds(pid_t pid) {
    StatFields fields = StatOf(pid);
    if (!fields.timed)
        return std::nullopt;
    return double(fields.userTicks + fields.systemTicks) / double(sysconf(_SC_CLK_TCK));
}

bool IsRunningChild(pid_t pid) {
    if (pid <= 1 || pid == getpid())
        return false;
    StatFields fields = StatOf(pid);
    // State Z is a child that has ended but is not yet reaped: it still has us as parent, so
    // parentage alone would call it running.
    return fields.parent == getpid() && fields.state != 'Z';
}

std::optional<pid_t> PidInFile(const std::string& path) {
    std::string text = ReadFileBytes(path);
    size_t end = text.find('\n');
    // The first character that is not a digit must be the line end itself: "123\n" passes with
    // both at 3, while "12a\n" fails with 2 against 3.
    if (end == 0 || end == std::string::npos || text.find_first_not_of("0123456789") != end)
        return std::nullopt;
    long pid = std::strtol(text.c_str(), nullptr, 10);
    // strtol gives the largest long for a number that overflows, so the upper bound turns that
    // away too.
    return pid > 1 && pid < (1L << 22) ? std::optional<pid_t>(pid_t(pid)) : std::nullopt;
}

bool SignalOwnChild(pid_t pid, int signal) {
    return IsOwnChild(pid) && kill(pid, signal) == 0;
}

AdoptingOrphans::AdoptingOrphans() {
    // The earlier setting is read before it is replaced, so that nested objects each put back what
    // they found.
    prctl(PR_GET_CHILD_SUBREAPER, &before_);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

AdoptingOrphans::~AdoptingOrphans() {
    prctl(PR_SET_CHILD_SUBREAPER, before_);
}
