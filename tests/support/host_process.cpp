/*
 * Starts programs with a merged environment and their output sent to files, which can take any
 * amount without a reader. RunProgram runs one to its end and returns what it wrote; HostProcess
 * keeps one running, feeds it through a pipe and reads its files while it works. Both start it
 * with Spawn and wait with WaitFor. Once a process is reaped its id may be given to another, so
 * HostProcess records this in reaped_ and checks it before signalling or waiting.
 */
#include "tests/support/host_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/own_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The map leaves one entry for each name, with env winning over the inherited value: PATH=/bin
// with PATH set to /x in env gives only "PATH=/x".
std::vector<std::string> MergedEnvironment(const Environment& env) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        size_t equals = text.find('=');
        // Split at the first "=", so "A=b=c" keeps the value "b=c".
        if (equals != std::string::npos)
            merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : env)
        merged[name] = value;
    std::vector<std::string> out;
    for (const auto& [name, value] : merged)
        out.push_back(name + "=" + value);
    return out;
}

// The pointers lead into words, which must outlive them and stay unchanged until the spawn is
// done.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The child's standard input, output and error become these descriptors; it starts in
// directory unless that is empty.
pid_t Spawn(std::vector<std::string> argv, const Environment& env, int in, int out, int err,
            const std::string& directory = "") {
    std::vector<std::string> environment = MergedEnvironment(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies on 0 to 2 survive the exec, while the close-on-exec originals do not. The child
    // thus holds no write end of its own input pipe, and closing ours gives it an end of file.
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = -1;
    std::vector<char*> args = Pointers(argv), envp = Pointers(environment);
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Looks every 5 ms. An empty result means a timeout, a signal or a failed waitpid; *reaped is set
// on each way out.
std::optional<int> WaitFor(pid_t pid, int timeoutSeconds, bool* reaped) {
    auto until = Clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 || Clock::now() > until) {
            SignalOwnChild(pid, SIGKILL);
            // Collects the killed child, so that no zombie stays behind.
            waitpid(pid, &status, 0);
            *reaped = true;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    *reaped = true;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return std::nullopt;
}

std::string TemporaryFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvex-run-XXXXXX").string();
    // Creates the file as well as the name, which keeps the name taken until the file is opened
    // again for the child.
    int fd = mkstemp(pattern.data());
    if (fd >= 0)
        close(fd);
    return pattern;
}

int OpenForWriting(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

} // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const Environment& env,
                      int timeoutSeconds, const std::string& directory) {
    std::string outPath = TemporaryFile(), errPath = TemporaryFile();
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = OpenForWriting(outPath), err = OpenForWriting(errPath);
    ProgramRun run;
    pid_t pid = Spawn(argv, env, in, out, err, directory);
    close(in);
    close(out);
    close(err);
    bool reaped = false;
    // A run that is killed, by the timeout or another signal, has status -1.
    if (pid > 0)
        run.status = WaitFor(pid, timeoutSeconds, &reaped).value_or(-1);
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}

HostProcess::HostProcess(const std::vector<std::string>& argv, const Environment& env,
                         const std::string& folder)
    : outPath_(folder + "/host.out"), errPath_(folder + "/host.err") {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    int out = OpenForWriting(outPath_), err = OpenForWriting(errPath_);
    pid_ = Spawn(argv, env, ends[0], out, err);
    // The child has its own copies by now; of the pipe, only the write end is kept here.
    close(ends[0]);
    close(out);
    close(err);
    input_ = ends[1];
}

// Gives the host no time to react to the closed input: one still running is killed at once.
HostProcess::~HostProcess() {
    CloseInput();
    if (!reaped_ && SignalOwnChild(pid_, SIGKILL)) {
        waitpid(pid_, nullptr, 0);
    }
}

// A write may take only part of the text, so the loop goes on from where it stopped. It blocks
// while the pipe is full, and does nothing once the input is closed.
void HostProcess::Send(const std::string& lines) {
    size_t at = 0;
    while (input_ >= 0 && at < lines.size()) {
        ssize_t sent = write(input_, lines.data() + at, lines.size() - at);
        if (sent <= 0)
            return;
        at += static_cast<size_t>(sent);
    }
}

void HostProcess::CloseInput() {
    if (input_ >= 0)
        close(input_);
    // Marks the input as closed for Send and for a second call.
    input_ = -1;
}

// Not a mere query: seeing the end reaps the host, so the exit status is stored here for a later
// Wait.
bool HostProcess::Running() {
    if (pid_ <= 0 || reaped_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    reaped_ = true;
    if (WIFEXITED(status))
        status_ = WEXITSTATUS(status);
    return false;
}

// Ends the host if it outlives the timeout, because WaitFor kills it. After the host is reaped,
// this returns the stored status without waiting.
std::optional<int> HostProcess::Wait(int timeoutSeconds) {
    if (pid_ <= 0)
        return std::nullopt;
    if (!reaped_)
        status_ = WaitFor(pid_, timeoutSeconds, &reaped_);
    return status_;
}

// Reads the file anew at each call, so it shows what the host has written so far.
std::string HostProcess::Output() const {
    return ReadFileBytes(outPath_);
}

std::string HostProcess::Errors() const {
    return ReadFileBytes(errPath_);
}

// Counts matches in the whole output since the start, not since the last call, and without
// overlap: "aa" is found twice in "aaaa". The text must not be empty, as the search advances by
// its length. The output is checked before the clock, so even a zero timeout gets one look.
bool HostProcess::WaitForOutput(const std::string& text, int count, int timeoutSeconds) const {
    auto until = Clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        std::string output = Output();
        int found = 0;
        for (size_t at = output.find(text); at != std::string::npos;
             at = output.find(text, at + text.size()))
            ++found;
        if (found >= count)
            return true;
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
