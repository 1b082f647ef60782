#include "tests/support/process_time.h"
#include "tests/support/file_bytes.h"

#include <sstream>
#include <string>
#include <unistd.h>

// /proc/<pid>/stat: "pid (name) state ...", where the name may hold blanks and parentheses;
// user and system time are the 14th and 15th fields, in clock ticks.
std::optional<double> ProcessorSeconds(pid_t pid) {
    std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 2));
    std::string skipped;
    for (int field = 3; field < 14; ++field)
        fields >> skipped;
    unsigned long long user = 0, system = 0;
    if (!(fields >> user >> system))
        return std::nullopt;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}
