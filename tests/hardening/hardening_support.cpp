/*
 * Gives a fixture its own temporary folder and runs child processes against it: the host with a
 * script, or this same executable again in a role passed through the environment. SetUp fills
 * root_, windir_ and execLog_, so it must run before RunHost, which writes the script under root_
 * and lets HostFor pick the host binary and adjust the environment. HasOpenForWriting looks into
 * another process through Linux's /proc.
 */
#include "tests/hardening/hardening_support.h"

#include "platform/user/reset.h"
#include "tests/support/other_users.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool HasOpenForWriting(pid_t pid, const std::string& path) {
    std::string process = "/proc/" + std::to_string(pid);
    for (const std::string& fd : DirectoryEntries(process + "/fd")) {
        char target[4096];
        ssize_t length = readlink((process + "/fd/" + fd).c_str(), target, sizeof target);
        // A descriptor may close between the listing and readlink, which then returns -1. readlink
        // adds no terminating zero, so the length bounds the string.
        if (length <= 0 || std::string(target, size_t(length)) != path)
            continue;
        std::string info = ReadFileBytes(process + "/fdinfo/" + fd);
        size_t flags = info.find("flags:");
        // The kernel prints these flags in octal: 0100002 masked with O_ACCMODE gives 2, O_RDWR,
        // which counts as writing.
        if (flags != std::string::npos &&
            (std::strtoul(info.c_str() + flags + 6, nullptr, 8) & O_ACCMODE) != O_RDONLY)
            return true;
    }
    return false;
}

pid_t StartChildRole(const std::string& role, const std::map<std::string, std::string>& env) {
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : env) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        setenv("TOLVEX_HARDENING_ROLE", role.c_str(), 1);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        // /proc/self/exe finds the running binary whatever the working directory is. If the exec
        // fails, _exit leaves without running the exit handlers copied from the parent.
        execl("/proc/self/exe", "test-hardening", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void HardeningTest::SetUp() {
    directory_ = std::make_unique<TemporaryWindowsDirectory>("tolvex-hardening");
    root_ = directory_->Root();
    windir_ = directory_->Windows();
    execLog_ = root_ + "/exec.log";
    // A child without privileges must reach the files and write the Windows directory.
    chmod(root_.c_str(), 0755);
    chmod(windir_.c_str(), 0777);
}

void HardeningTest::TearDown() {
    ForgetLibrary();
    directory_.reset();
}

// A child without privileges may not reach the build folder (a home directory, say): it
// runs a copy of the host and its libraries from the test's own folder.
std::string HardeningTest::HostFor(ChildOptions& options) {
    if (!options.dropPrivileges || geteuid() != 0) {
        return BinPath("tolvex-host");
    }
    std::string bin = root_ + "/bin";
    CopyBuildForOtherUsers(bin);
    options.env["LD_LIBRARY_PATH"] = bin;
    return bin + "/tolvex-host";
}

ChildResult HardeningTest::RunHost(const std::string& script, ChildOptions options,
                                   const std::vector<std::string>& extra) {
    std::string scriptPath = root_ + "/script.txt";
    WriteFileBytes(scriptPath, script);
    chmod(scriptPath.c_str(), 0644);
    // HostFor may add LD_LIBRARY_PATH to options, so it has to run before RunChild receives them.
    std::vector<std::string> argv = {HostFor(options), "--display", "headless", "--windir", windir_,
                                     "--exec-log",     execLog_,    "--script", scriptPath};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (options.directory.empty()) {
        options.directory = root_;
    }
    return RunChild(argv, options);
}

void HardeningTest::StartLibraryHere() {
    HINSTANCE instance = StartFreshLibrary();
    // A failed ASSERT returns from this method only, leaving BUTIN uncalled; the calling test goes
    // on unless it checks for the failure.
    ASSERT_GE(instance, 32);
    BUTIN(0, 0);
}
