// The built tolvex-host, run as a user's script runs it.
#include "tests/support/file_bytes.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {

class HostProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = MakeTemporaryDirectory("tolvex-host");
        std::filesystem::create_directories(root_ + "/disk/src");
        std::filesystem::create_directories(root_ + "/windows");
    }
    void TearDown() override {
        EXPECT_FALSE(std::filesystem::exists(root_ + "/env-windows"));
        EXPECT_FALSE(std::filesystem::exists(root_ + "/env-exec.log"));
        RemoveDirectoryTree(root_);
    }

    // Every setting is also in the environment, where the host's options must win over it.
    std::string DecoySettings() const {
        return "TOLVEX_WINDIR=\"" + root_ + "/env-windows\" TOLVEX_EXEC_LOG=\"" + root_ +
               "/env-exec.log\" TOLVEX_DRIVES=c=/ TOLVEX_DISPLAY=x11 env -u DISPLAY";
    }

    // c:\src\a.txt, and button 1 of panel 1 starting prog with Source Args.
    void WriteFileAndSourceArgsButton() const {
        WriteFileBytes(root_ + "/disk/src/a.txt", "a");
        WriteFileBytes(root_ + "/windows/Tolvex.ini",
                       "[butsys]\r\nusenum=2\r\n[user1]\r\ncmd1=prog\r\nsarg1=1\r\n");
    }

    // Runs the host with the script and options; returns its exit status, and its
    // standard output and error in output.
    int Run(const std::string& script, const std::string& options, std::string& output) {
        return RunIn("/", script,
                     "--windir \"" + root_ + "/windows\" --exec-log \"" + root_ + "/exec.log\" " +
                         options,
                     output);
    }
    // The same, started in a directory of the caller's choice, with only drive c: given.
    int RunIn(const std::string& directory, const std::string& script, const std::string& options,
              std::string& output) {
        WriteFileBytes(root_ + "/script.tsc", script);
        const std::string command = "cd \"" + directory + "\" && " + DecoySettings() + " \"" +
                                    TOLVEX_BIN_DIR + "/tolvex-host\" --display headless " +
                                    "--drives \"c=" + root_ + "/disk\" --script \"" + root_ +
                                    "/script.tsc\" " + options + " >\"" + root_ + "/output\" 2>&1";
        const int status = std::system(command.c_str());
        output = ReadFileBytes(root_ + "/output");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string root_;
};

TEST_F(HostProgramTest, FirstRunSourceArgsFromTheFileListAndANewBar) {
    WriteFileBytes(root_ + "/disk/src/a.txt", "a");
    WriteFileBytes(root_ + "/disk/src/b.txt", "b");
    WriteFileBytes(root_ + "/disk/src/.hidden", "h");
    std::filesystem::create_directories(root_ + "/disk/src/sub");
    const std::string script = R"(click MSGBOX 1
click MSGBOX 1
expect PANBAR 116 "Unprogrammed panel"
expect HOST 101 "c:\\src"
dump HOST
select HOST 102 0 1
click PANBAR 1545
close PANBAR
expect-closed PANBAR
click HOST 103
expect-open PANBAR
expect-closed MSGBOX
click HOST 2
)";
    std::string output;
    ASSERT_EQ(Run(script, "--dir 'c:\\src'", output), 0) << output;
    EXPECT_NE(output.find("\"a.txt\""), std::string::npos) << output;
    EXPECT_NE(output.find("\"b.txt\""), std::string::npos) << output;
    EXPECT_EQ(output.find(".hidden"), std::string::npos) << output;
    EXPECT_EQ(output.find("\"sub\""), std::string::npos) << output;
    EXPECT_EQ(ReadFileBytes(root_ + "/exec.log"), "none \n");
    EXPECT_EQ(std::filesystem::file_size(root_ + "/windows/tl.tl"), 7202u);

    // Now button 1 of panel 1 takes the selected files.
    std::string ini = ReadFileBytes(root_ + "/windows/Tolvex.ini");
    ASSERT_NE(ini.find("sarg1=0"), std::string::npos);
    ini = ReplacedOnce(ini, "sarg1=0", "sarg1=1");
    ini = ReplacedOnce(ini, "cmd1=none", "cmd1=prog");
    WriteFileBytes(root_ + "/windows/Tolvex.ini", ini);
    ASSERT_EQ(
        Run("select HOST 102 1\nclick PANBAR 1540\nclick HOST 2\n", "--dir 'c:\\src'", output), 0)
        << output;
    EXPECT_EQ(ReadFileBytes(root_ + "/exec.log"), "none \nprog c:\\src\\b.txt \n");
}

// The bar alone is the same on the headless display: the host's window is there for the
// script, as it always is.
TEST_F(HostProgramTest, WithoutFileListSourceArgsUseTheLibrarysDialog) {
    WriteFileAndSourceArgsButton();
    const std::string script = R"(click MSGBOX 1
dump HOST
select HOST 102 0
click PANBAR 1540
select DIRUN 101 "[src]"
select DIRUN 100 "a.txt"
click DIRUN 1
click HOST 2
)";
    for (const char* option : {"--no-file-list", "--bar-only"}) {
        std::filesystem::remove(root_ + "/exec.log");
        std::filesystem::remove(root_ + "/windows/tl.tl"); // its notice each time
        std::string output;
        ASSERT_EQ(Run(script, std::string(option) + " --dir 'c:\\src'", output), 0)
            << option << ": " << output;
        EXPECT_EQ(ReadFileBytes(root_ + "/exec.log"), "prog c:\\src\\a.txt \n") << option;
        EXPECT_NE(output.find("window HOST \"Tolvex Host\"\n"), std::string::npos)
            << option << ": the host's window is not shown:\n"
            << output;
    }
}

// The list follows the directory edit when it loses the focus or Enter is pressed in it.
TEST_F(HostProgramTest, FileListFollowsTheDirectory) {
    WriteFileBytes(root_ + "/disk/src/a.txt", "a");
    std::filesystem::create_directories(root_ + "/disk/other");
    WriteFileBytes(root_ + "/disk/other/o.txt", "o");
    const std::string script = R"(click MSGBOX 1
click MSGBOX 1
type HOST 101 "c:\\other"
key press enter
dump HOST
type HOST 101 "c:\\src"
focus HOST 103
dump HOST
click HOST 2
)";
    std::string output;
    ASSERT_EQ(Run(script, "--dir 'c:\\src'", output), 0) << output;
    const size_t second = output.rfind("window HOST");
    ASSERT_NE(second, std::string::npos) << output;
    const std::string first = output.substr(0, second), last = output.substr(second);
    EXPECT_NE(first.find("\"o.txt\""), std::string::npos) << output;
    EXPECT_EQ(first.find("\"a.txt\""), std::string::npos) << output;
    EXPECT_NE(last.find("\"a.txt\""), std::string::npos) << output;
    EXPECT_EQ(last.find("\"o.txt\""), std::string::npos) << output;
}

TEST_F(HostProgramTest, BadOptionsSayWhatIsWrongInOneLine) {
    const char* const bad[] = {"--frobnicate",        "--dir",           "--display vga", "stray",
                               "--dir 'c:\\nowhere'", "--no-file-list=1"};
    for (const char* options : bad) {
        std::string output;
        EXPECT_EQ(Run("", options, output), 2) << options;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << options << ": " << output;
        EXPECT_EQ(output.rfind("tolvex-host: ", 0), 0u) << output;
    }
}

// The host's options are its own settings, not its environment: a program the bar starts
// sees the user's variables as they were.
TEST_F(HostProgramTest, AProgramTheBarStartsSeesTheUsersVariablesNotTheHostsOptions) {
    const std::string seen = root_ + "/seen.env";
    WriteFileBytes(root_ + "/disk/report",
                   "#!/bin/sh\nenv > '" + seen + ".tmp' && mv '" + seen + ".tmp' '" + seen + "'\n");
    std::filesystem::permissions(root_ + "/disk/report", std::filesystem::perms::owner_all);
    WriteFileBytes(root_ + "/windows/Tolvex.ini",
                   "[butsys]\r\nusenum=2\r\n[user1]\r\ncmd1=c:\\report\r\nsarg1=0\r\n");
    std::string output;
    ASSERT_EQ(Run("click MSGBOX 1\nclick PANBAR 1540\nclick HOST 2\n", "", output), 0) << output;
    ASSERT_EQ(ReadFileBytes(root_ + "/exec.log"), "c:\\report \n") << "the host's own log";
    ASSERT_TRUE(WaitUntilTrue([&] { return std::filesystem::exists(seen); }))
        << "the program never ran";
    const std::vector<std::string> variables = SplitLines(ReadFileBytes(seen));
    for (const std::string& variable :
         {"TOLVEX_WINDIR=" + root_ + "/env-windows", "TOLVEX_EXEC_LOG=" + root_ + "/env-exec.log",
          std::string("TOLVEX_DRIVES=c=/"), std::string("TOLVEX_DISPLAY=x11")})
        EXPECT_NE(std::find(variables.begin(), variables.end(), variable), variables.end())
            << variable << " is not what the user set";
}

// Status 1 is a failed expect; a display that cannot start is an error of the set-up. The
// display's module and the platform say why under the host's own name.
TEST_F(HostProgramTest, ADisplayThatCannotStartEndsWithStatusTwo) {
    std::string output;
    EXPECT_EQ(Run("", "--display x11", output), 2) << output;
    EXPECT_NE(output.find("x11 display cannot start"), std::string::npos) << output;
    for (const std::string& line : SplitLines(output))
        EXPECT_EQ(line.rfind("tolvex-host: ", 0), 0u) << output;
}

// Exit while a launch waits in the command line dialog: the bar, the dialog and the
// library go, nothing is started, and the host ends well.
TEST_F(HostProgramTest, ExitWhileALaunchWaitsInItsDialog) {
    WriteFileBytes(root_ + "/windows/Tolvex.ini",
                   "[butsys]\r\nusenum=2\r\n[user1]\r\ncmd1=prog\r\nsarg1=2\r\n");
    std::string output;
    ASSERT_EQ(Run("click MSGBOX 1\nclick PANBAR 1540\ntype CMDLINE 303 \"x\"\nclick HOST 2\n", "",
                  output),
              0)
        << output;
    EXPECT_EQ(ReadFileBytes(root_ + "/exec.log"), "");
}

// Relative settings name places from where the host was started: a launch that changes
// the current directory moves neither the Windows directory nor the log.
TEST_F(HostProgramTest, RelativeWindowsDirectoryAndLogStayWhereTheHostStarted) {
    WriteFileAndSourceArgsButton();
    const std::string script = R"(click MSGBOX 1
select HOST 102 0
click PANBAR 1540
close PANBAR
click HOST 103
expect-closed MSGBOX
select HOST 102 0
click PANBAR 1540
click HOST 2
)";
    std::string output;
    ASSERT_EQ(RunIn(root_, script, "--windir windows --exec-log exec.log --dir 'c:\\src'", output),
              0)
        << output;
    EXPECT_EQ(ReadFileBytes(root_ + "/exec.log"), "prog c:\\src\\a.txt \nprog c:\\src\\a.txt \n");
    EXPECT_FALSE(std::filesystem::exists(root_ + "/disk/src/windows"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/disk/src/exec.log"));
    EXPECT_TRUE(FileExists(root_ + "/windows/Tolvex.ini"));
    EXPECT_TRUE(FileExists(root_ + "/windows/tl.tl"));
}

// A relative --dir is shown in full, so that it still names the same directory after a
// launch has changed the current directory.
TEST_F(HostProgramTest, RelativeDirectoryIsShownFromItsDrive) {
    WriteFileAndSourceArgsButton();
    const std::string script = R"(click MSGBOX 1
expect HOST 101 "c:\\src"
select HOST 102 0
click PANBAR 1540
focus HOST 101
focus HOST 102
select HOST 102 "a.txt"
click PANBAR 1540
click HOST 2
)";
    std::string output;
    ASSERT_EQ(
        RunIn(root_ + "/disk", script,
              "--windir \"" + root_ + "/windows\" --exec-log \"" + root_ + "/exec.log\" --dir src",
              output),
        0)
        << output;
    EXPECT_EQ(ReadFileBytes(root_ + "/exec.log"), "prog c:\\src\\a.txt \nprog c:\\src\\a.txt \n");
}

// The directory edit and the file list of the host as dump HOST prints them.
std::string ShownDirectory(const std::string& dos, const std::string& items) {
    std::string quoted;
    for (char c : dos)
        quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return "  101 edit \"" + quoted + "\"\n  102 listbox \"\" items " + items + "\n";
}

TEST_F(HostProgramTest, TheFirstDirectoryIsTheCurrentOne) {
    WriteFileBytes(root_ + "/disk/src/a.txt", "a");
    std::string output;
    ASSERT_EQ(RunIn(root_ + "/disk/src",
                    "click MSGBOX 1\nclick MSGBOX 1\nexpect HOST 101 \"c:\\\\src\"\n"
                    "dump HOST\nselect HOST 102 \"a.txt\"\n",
                    "--windir \"" + root_ + "/windows\" --exec-log \"" + root_ + "/exec.log\"",
                    output),
              0)
        << output;
    EXPECT_NE(output.find(ShownDirectory("c:\\src", "1 -\"a.txt\"")), std::string::npos) << output;
}

// However long the directory's name, the list shows that directory and no other.
TEST_F(HostProgramTest, ALongDirectoryNameIsListedWhole) {
    std::string dos = "c:\\src", host = root_ + "/disk/src";
    for (int i = 0; dos.size() < 300; ++i) {
        const std::string part = std::string(40, 'd') + std::to_string(i);
        dos += "\\" + part;
        host += "/" + part;
    }
    std::filesystem::create_directories(host);
    WriteFileBytes(host + "/a.txt", "a");
    std::string output;
    ASSERT_EQ(Run("click MSGBOX 1\nclick MSGBOX 1\ndump HOST\nselect HOST 102 \"a.txt\"\n",
                  "--dir '" + dos + "'", output),
              0)
        << output;
    EXPECT_NE(output.find(ShownDirectory(dos, "1 -\"a.txt\"")), std::string::npos) << output;
}

// A directory would open as a file does, and read as an empty script.
TEST_F(HostProgramTest, AScriptThatIsADirectoryEndsWithStatusTwo) {
    std::string output;
    ASSERT_EQ(Run("click MSGBOX 1\nclick MSGBOX 1\n", "", output), 0) << output;
    EXPECT_EQ(Run("", "--script \"" + root_ + "\"", output), 2);
    EXPECT_EQ(output, "tolvex-host: cannot open the script " + root_ + ": a directory\n");
}

TEST_F(HostProgramTest, EndOfInputClosesTheBarAndExits) {
    std::string output;
    EXPECT_EQ(Run("click MSGBOX 1\nclick MSGBOX 1\nexpect-open PANBAR\n", "", output), 0) << output;
}

} // namespace
