#include "tests/support/private_xvfb.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

#include <unistd.h>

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
    std::string number = pid_ ? ReadFirstLine(pipeFds[0]) : "";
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
