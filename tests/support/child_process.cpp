/*
 * Starts child processes in two ways. RunChild forks, sets the child up in PrepareChild, drains
 * its output through a pipe under a deadline and only then reaps it, since a child facing a full
 * pipe would block and not end. SpawnProgram returns at once with a process id, which the caller
 * later gives to StopProgram; ReadFirstLine can meanwhile wait for what the program reports on a
 * descriptor.
 */
#include "tests/support/child_process.h"
#include "tests/support/other_users.h"
#include "tests/support/own_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Runs in the child between fork and exec. Status 126 means that this setup failed, 127 in
// RunChild that the program could not be executed.
void PrepareChild(const ChildOptions& options, const std::optional<OtherUser>& user, int inputFd,
                  int outputFd) {
    dup2(inputFd, 0);
    dup2(outputFd, 1);
    dup2(outputFd, 2);
    for (const auto& [name, value] : options.env) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    // After options.env, so these two values win over the same names there.
    if (options.fullDisk) {
        setenv("LD_PRELOAD", BinPath("tolvex-enospc.so").c_str(), 1);
        // A sanitizer build wants its runtime first; the shim only forwards to it.
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    }
    // A relative argv[0] is looked up from this directory, because the exec comes later.
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
        _exit(126);
    }
    // Last, so that the steps above still run with the test's own rights.
    if (user && !BecomeUser(*user)) {
        _exit(126);
    }
}

// Standard input for a child: a file already unlinked, holding input.
int InputFile(const std::string& input) {
    std::string path = std::filesystem::temp_directory_path() / "tolvex-input-XXXXXX";
    int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, input.data(), input.size()), ssize_t(input.size()));
    // The child shares this file offset; left at the end of what was written, it would read end of
    // file at once.
    lseek(fd, 0, SEEK_SET);
    unlink(path.c_str());
    return fd;
}

} // namespace

std::string BinPath(const std::string& name) {
    return std::string(TOLVEX_BIN_DIR) + "/" + name;
}

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// Does not reap the child, even after killing it: WaitForChild has to follow. The end of fd comes
// when the last copy of the write end closes, so a grandchild that keeps its output open holds
// this up until the deadline.
std::string DrainWithTimeout(int fd, pid_t pid, int timeoutSeconds, bool* killed) {
    std::string output;
    *killed = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            SignalOwnChild(pid, SIGKILL);
            *killed = true;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        // Waits a second at most, then goes round to check the deadline again; an interrupted poll
        // takes the same way.
        if (poll(&p, 1, int(std::min<long long>(left, 1000))) <= 0) {
            continue;
        }
        char chunk[65536];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        output.append(chunk, size_t(n));
    }
    return output;
}

void WaitForChild(pid_t pid, ChildResult& result) {
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (got != pid) { // not our child, or reaped already: nothing is known of its end
        result.exited = false;
        result.status = -1;
        result.signal = 0;
        return;
    }
    // A child ended by SIGKILL gives exited false, status -1 and signal 9; one that returned 3
    // gives true, 3 and 0.
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    int inputFd = InputFile(options.input);
    int pipeFds[2];
    // Close-on-exec applies to the two originals; the child's copies on 1 and 2 stay open across
    // the exec.
    EXPECT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    // Looked up before the fork, where reading the user database is safe.
    std::optional<OtherUser> user = options.dropPrivileges ? Nobody() : std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        PrepareChild(options, user, inputFd, pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        // No search on PATH: argv[0] must be a path. The call returns only when it fails.
        execv(args[0], args.data());
        _exit(127);
    }
    close(inputFd);
    // With this write end still open here, the drain would not see the end of the output and would
    // run into its timeout.
    close(pipeFds[1]);
    ChildResult result;
    bool killed = false;
    result.output = DrainWithTimeout(pipeFds[0], pid, options.timeoutSeconds, &killed);
    close(pipeFds[0]);
    WaitForChild(pid, result);
    if (killed) {
        result.output += "\n[killed after " + std::to_string(options.timeoutSeconds) + " s]";
    }
    return result;
}

pid_t SpawnProgram(const std::vector<std::string>& argv, const std::string& outputFile,
                   int keepFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!outputFile.empty()) {
        // Output and error are opened separately; O_APPEND puts each write at the end of the file,
        // so neither overwrites the other.
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    // A keepFd that is already 3 is passed on untouched, so it must not be close-on-exec.
    if (keepFd >= 0 && keepFd != 3) {
        posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The result is an error number, not -1 with errno; argv[0] must be a path here too.
    int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

// The ten seconds start anew with each poll. Bytes read after the newline are dropped, "ab\ncd"
// giving "ab", and an end of file before any newline returns what had come so far.
std::string ReadFirstLine(int fd) {
    std::string text;
    pollfd wait{fd, POLLIN, 0};
    while (text.find('\n') == std::string::npos && poll(&wait, 1, 10000) > 0) {
        char buffer[256];
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, size_t(got));
    }
    return text.substr(0, text.find('\n'));
}

void StopProgram(pid_t pid) {
    if (!SignalOwnChild(pid, SIGTERM))
        return;
    // 100 rounds of 20 ms make the two seconds. The waitpid that sees the end also reaps the
    // child, so pid must not be used afterwards.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    SignalOwnChild(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
