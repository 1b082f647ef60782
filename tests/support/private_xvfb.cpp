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

bool PrivateXvfb::Start(const std::string& logFile, std::string* why) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        *why = "no pipe";
        return false;
    }
    pid_ = SpawnProgram(
        {FindOnPath("Xvfb"), "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
        logFile, pipeFds[1]);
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
