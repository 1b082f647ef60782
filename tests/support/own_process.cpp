#include "tests/support/own_process.h"
#include "tests/support/file_bytes.h"

#include <dirent.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The parent in /proc/<pid>/stat: "pid (name) state ppid ...", where the name may hold
// blanks and parentheses.
pid_t ParentInStat(const std::string& stat) {
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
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
