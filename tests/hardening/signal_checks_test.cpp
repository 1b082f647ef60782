// What stands between a test and kill(0): a process id is taken from a file only when it
// is whole, and a signal goes only to a child of the test's own. Signal 0 is sent, so that
// a check that lets one through harms nothing.
#include "tests/support/file_bytes.h"
#include "tests/support/own_process.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(SignalChecks, APidFileGivesOnlyAWholeIdAboveOne) {
    const std::string path = MakeTemporaryDirectory("tolvex-pid") + "/pid";
    const struct {
        const char* text;
        pid_t pid; // 0: none at all
    } cases[] = {
        {"", 0},   {"\n", 0},     {"0\n", 0}, {"1\n", 0},       {"-1\n", 0},
        {"12", 0}, {"12 x\n", 0}, {"x\n", 0}, {"4242\n", 4242},
    };
    for (const auto& c : cases) {
        WriteFileBytes(path, c.text);
        std::optional<pid_t> wanted = c.pid ? std::optional<pid_t>(c.pid) : std::nullopt;
        EXPECT_EQ(PidInFile(path), wanted) << '"' << c.text << '"';
    }
    RemoveDirectoryTree(std::filesystem::path(path).parent_path());
}

TEST(SignalChecks, ASignalGoesOnlyToAChildOfOurOwn) {
    for (pid_t pid : {pid_t(0), pid_t(-1), pid_t(1), getpid(), getppid()})
        EXPECT_FALSE(SignalOwnChild(pid, 0)) << pid;
    pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(child, 1);
    EXPECT_TRUE(IsRunningChild(child));
    EXPECT_TRUE(SignalOwnChild(child, SIGKILL));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_FALSE(SignalOwnChild(child, 0)) << "an ended child reaped is ours no more";
}

} // namespace
