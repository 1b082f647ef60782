// The host application run with --no-file-list: a Source Args button on its bar reaches
// the source files dialog, and the program starts with the files marked there.
#include "tests/source/source_fixture.h"

#include <sys/wait.h>

namespace {

class HostSourceTest : public SourceTest {
  protected:
    // Runs the real host as a child process and waits for it. The script goes in as a file, and
    // both output streams land in host.out so a failure can show them.
    int RunHost(const std::string& script) {
        MakeFile("script.txt", script);
        std::string command = std::string("'") + TOLVEX_BIN_DIR + "/tolvex-host' --no-file-list" +
                              " --display headless --windir '" + HostPath("win") + "' --drives '" +
                              DriveSpec() + "' --exec-log '" + HostPath("exec.log") +
                              "' --script '" + HostPath("script.txt") + "' > '" +
                              HostPath("host.out") + "' 2>&1";
        int status = std::system(command.c_str());
        // std::system gives a wait status, not an exit code. A host killed by a signal becomes -1,
        // which cannot pass for the expected 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(HostSourceTest, ASourceArgsButtonOpensTheSourceFilesDialog) {
    MakeReportProgram();
    MakeFile("c/src/x.c");
    MakeFile("c/src/y.c");
    MakeFile("win/Tolvex.ini", "[butsys]\r\nusenum=2\r\n"
                               "[user1]\r\npanel=One\r\nbutton1=Report\r\n"
                               "cmd1=c:\\bin\\report\r\nsarg1=1\r\n"
                               "[user2]\r\npanel=Two\r\n");
    MakeFile("win/tl.tl", std::string(7202, '\0').replace(0, 1, 1, '\2'));
    // The expectations are script lines because a Check lambda could not look into another
    // process; a failed one has to show in the exit status tested below.
    int status = RunHost("click PANBAR 1540\n"
                         "expect-open DIRUN\n"
                         "expect DIRUN 104 \"c:\\\\\"\n"
                         "select DIRUN 101 \"[src]\"\n"
                         "expect DIRUN 104 \"c:\\\\src\"\n"
                         "select DIRUN 100 \"x.c\" \"y.c\"\n"
                         "click DIRUN 1\n"
                         "expect-closed DIRUN\n");
    EXPECT_EQ(status, 0) << ReadFileBytes(HostPath("host.out"));
    EXPECT_EQ(ExecLog(), std::vector<std::string>{"c:\\bin\\report c:\\src\\x.c c:\\src\\y.c "});
    // The host may exit before the program it started has finished, so the report is waited for.
    // Its first line is the directory, then one line per argument.
    EXPECT_EQ(WaitForReport(), (std::vector<std::string>{HostPath("c/src"), HostPath("c/src/x.c"),
                                                         HostPath("c/src/y.c")}));
}

} // namespace
