#include "tests/support/interactive_host.h"
#include "tests/support/own_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

InteractiveHost::InteractiveHost(const std::string& windir, const std::string& execLog,
                                 const std::string& directory) {
    int in[2], out[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        std::string host = BinPath("tolvex-host");
        execl(host.c_str(), host.c_str(), "--display", "headless", "--windir", windir.c_str(),
              "--exec-log", execLog.c_str(), "--script", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_fd_ = out[0];
}

InteractiveHost::~InteractiveHost() {
    if (SignalOwnChild(pid_, SIGKILL)) {
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) {
        close(input_);
    }
    if (output_fd_ >= 0) {
        close(output_fd_);
    }
}

void InteractiveHost::Send(const std::string& lines) {
    EXPECT_EQ(write(input_, lines.data(), lines.size()), ssize_t(lines.size()));
}

bool InteractiveHost::WaitFor(const std::string& text, int count, int timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    auto occurrences = [&] {
        int found = 0;
        for (size_t at = output_.find(text); at != std::string::npos;
             at = output_.find(text, at + 1)) {
            ++found;
        }
        return found;
    };
    while (occurrences() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        pollfd p{output_fd_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            continue;
        }
        char chunk[65536];
        ssize_t n = read(output_fd_, chunk, sizeof chunk);
        if (n <= 0) {
            return occurrences() >= count;
        }
        output_.append(chunk, size_t(n));
    }
    return true;
}

ChildResult InteractiveHost::Finish() {
    close(input_);
    input_ = -1;
    ChildResult result;
    bool killed = false;
    result.output = output_ + DrainWithTimeout(output_fd_, pid_, 60, &killed);
    WaitForChild(pid_, result);
    pid_ = -1;
    return result;
}
