#include "tests/support/private_xvfb.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

#include <poll.h>
#include <unistd.h>

namespace {

// The display number the server writes to its fd 3 once it accepts connections.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    pollfd wait{fd, POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&wait, 1, 10000) > 0) {
        char buffer[16];
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, size_t(got));
    }
    return number.substr(0, number.find('\n'));
}

} // namespace

PrivateXvfb::~PrivateXvfb() {
    Stop();
}

bool PrivateXvfb::Available() {
    return !FindOnPath("Xvfb").empty();
}

bool PrivateXvfb::Start(const std::string& logFile, std::string* why, const std::string& screen,
                        const std::vector<std::string>& options) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        *why = "no pipe";
        return false;
    }
    // Without -noreset the server forgets resources and monitors whenever its last client
    // leaves, as xrdb and xrandr do before a test starts its program.
    std::vector<std::string> argv = {FindOnPath("Xvfb"), "-displayfd", "3", "-nolisten", "tcp",
                                     "-noreset",         "-screen",    "0", screen};
    argv.insert(argv.end(), options.begin(), options.end());
    pid_ = SpawnProgram(argv, logFile, pipeFds[1]);
    close(pipeFds[1]);
    std::string number = pid_ ? ReadDisplayNumber(pipeFds[0]) : "";
    close(pipeFds[0]);
    if (number.empty()) {
        *why = "Xvfb did not start: " + ReadFileBytes(logFile);
        Stop();
        return false;
    }
    display_ = ":" + number;
    return true;
}

void PrivateXvfb::Stop() {
    StopProgram(pid_);
    pid_ = 0;
}
