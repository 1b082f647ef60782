// A program started by the bar under a real headless sway gets an activation token from
// the compositor, and the trace names it.
#include "tests/support/button_keys.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/sanitizer_report.h"
#include "tests/support/sway_session.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(WaylandActivation, AStartedProgramGetsTheCompositorsToken) {
    std::string missing = SwaySession::MissingPrograms();
    if (!missing.empty())
        GTEST_SKIP() << "not found: " << missing << " (tools/setup-packages.sh installs them)";
    std::string work = MakeTemporaryDirectory("tolvex-activation");
    fs::create_directories(work + "/windows");
    fs::create_directories(work + "/host");
    std::string noted = work + "/token";
    ButtonKeys keys;
    keys.label = "Token";
    keys.program = "/bin/sh";
    // The shell expands the variable from the environment it was started with. Unquoted, an empty
    // token makes echo write "token" with no space after it, which the starts_with check below
    // rejects.
    keys.arguments = "-c \"echo token $XDG_ACTIVATION_TOKEN > " + noted + "\"";
    keys.argumentMode = 3;
    WriteFileBytes(work + "/windows/Tolvex.ini",
                   "[butsys]\nusenum=1\n[user1]\npanel=Wayland\n" + ButtonKeysText(1, keys));
    SwaySession sway;
    std::string why;
    ASSERT_TRUE(sway.Start("", &why)) << why;
    // A copy, so the trace variable reaches the host but not the session's own set.
    Environment env = sway.Clients();
    env["TOLVEX_TRACE_LAUNCH"] = "1";
    {
        // The inner block destroys the host before sway is stopped and the work folder, its
        // current directory, is removed.
        HostProcess host({std::string(TOLVEX_BIN_DIR) + "/tolvex-host", "--windir",
                          work + "/windows", "--script", "-"},
                         env, work + "/host");
        host.Send("click MSGBOX 1\nclick PANBAR 1540\n");
        // The shell creates the file before echo fills it, so the wait is for a complete line, not
        // for the file to exist.
        ASSERT_TRUE(WaitUntilTrue([&] { return CountLines(noted) == 1; })) << host.Errors();
        std::string line = SplitLines(ReadFileBytes(noted))[0];
        ASSERT_TRUE(line.starts_with("token ")) << line << host.Errors();
        std::string token = line.substr(6);
        // The started program may write before the host's trace of its start is out.
        const std::string traced = "; activation token " + token + "\n";
        // The result is dropped on purpose: the check below fails on a timeout too, prints the
        // host's errors, and also catches a token traced twice.
        WaitUntilTrue([&] { return Occurrences(host.Errors(), traced) > 0; });
        EXPECT_EQ(Occurrences(host.Errors(), traced), 1) << host.Errors();
        // The script comes from standard input, so closing it tells the host that no more commands
        // follow, and Wait can then collect its exit code.
        host.CloseInput();
        EXPECT_EQ(host.Wait(), std::optional<int>(0));
        ExpectNoSanitizerReport(host.Errors());
    }
    sway.Stop();
    RemoveDirectoryTree(work);
}

} // namespace
