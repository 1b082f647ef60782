// A Source Args button of a host without a file list: the launcher runs the source files
// dialog, starts the program in the chosen directory with the marked files, and frees the
// dialog's result.
#include "tests/source/source_fixture.h"

#include <sys/wait.h>

#include <cstring>
#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

class LaunchSourceTest : public SourceTest {
  protected:
    void SetUp() override {
        SourceTest::SetUp();
        MakeReportProgram();
        MakeFile("c/src/x.c");
        MakeFile("c/src/y.c");
        MakeFile("c/src/z.c");
        MakeFile("win/Tolvex.ini", "[butsys]\r\nusenum=2\r\n"
                                   "[user1]\r\npanel=One\r\ncmd1=c:\\bin\\report\r\nsarg1=1\r\n"
                                   "[user2]\r\npanel=Two\r\n");
    }

    int Launch() {
        StartInput();
        return LaunchButton(0, 1540);
    }
};

TEST_F(LaunchSourceTest, MarkedFilesFollowTheProgramAndItRunsInTheirDirectory) {
    Script("select DIRUN 101 \"[src]\"\nselect DIRUN 100 \"x.c\" \"y.c\"\nclick DIRUN 1");
    EXPECT_EQ(Launch(), 0);
    EXPECT_EQ(ExecLog(), Lines{"c:\\bin\\report c:\\src\\x.c c:\\src\\y.c "});
    EXPECT_EQ(WaitForReport(),
              (Lines{HostPath("c/src"), HostPath("c/src/x.c"), HostPath("c/src/y.c")}));
    EXPECT_EQ(g_state.resultList, 0);
    EXPECT_EQ(g_state.chosenDirectory, 0);
    EXPECT_EQ(g_state.dialogDirectory, 0);
}

// "c:" is the root of drive C in the dialog, also when the process stands elsewhere on C.
TEST_F(LaunchSourceTest, FilesMarkedInTheRootRunTheProgramInThatRoot) {
    MakeFile("c/autoexec.bat");
    std::filesystem::current_path(HostPath("c/src"));
    Script("select DIRUN 101 \"[src]\"\nselect DIRUN 101 \"[..]\"");
    Script("select DIRUN 100 \"autoexec.bat\"\nclick DIRUN 1");
    EXPECT_EQ(Launch(), 0);
    EXPECT_EQ(ExecLog(), Lines{"c:\\bin\\report c:\\autoexec.bat "});
    EXPECT_EQ(WaitForReport(), (Lines{HostPath("c"), HostPath("c/autoexec.bat")}));
}

// Blanks in the directory or a name: each file still reaches the program as one argument.
TEST_F(LaunchSourceTest, PathsWithBlanksReachTheProgramWhole) {
    MakeFile("c/my docs/a.c");
    MakeFile("c/my docs/b c.c");
    Script("select DIRUN 101 \"[my docs]\"\nclick DIRUN 106\nclick DIRUN 1");
    EXPECT_EQ(Launch(), 0);
    EXPECT_EQ(ExecLog(), Lines{"c:\\bin\\report \"c:\\my docs\\a.c\" \"c:\\my docs\\b c.c\" "});
    EXPECT_EQ(WaitForReport(), (Lines{HostPath("c/my docs"), HostPath("c/my docs/a.c"),
                                      HostPath("c/my docs/b c.c")}));
}

TEST_F(LaunchSourceTest, CancelStartsTheProgramWithoutArguments) {
    Script("select DIRUN 101 \"[src]\"\nselect DIRUN 100 \"x.c\"\nclick DIRUN 2");
    EXPECT_EQ(Launch(), 0);
    EXPECT_EQ(ExecLog(), Lines{"c:\\bin\\report "});
    Lines report = WaitForReport();
    EXPECT_EQ(report.size(), 1u); // only its directory: no arguments
}

TEST_F(LaunchSourceTest, OkWithNothingMarkedStartsTheProgramWithoutArguments) {
    Script("select DIRUN 101 \"[src]\"\nclick DIRUN 1");
    EXPECT_EQ(Launch(), 0);
    EXPECT_EQ(ExecLog(), Lines{"c:\\bin\\report "});
    EXPECT_EQ(WaitForReport(), Lines{HostPath("c/src")});
    EXPECT_EQ(g_state.resultList, 0);
    EXPECT_EQ(g_state.chosenDirectory, 0);
}

// The bar closed while the dialog waits: the dialog goes with its owner, and its four
// blocks with it.
TEST_F(LaunchSourceTest, ClosingTheBarDuringTheDialogFreesItsBlocks) {
    MakeFile("win/tl.tl", std::string(7202, '\0').replace(0, 1, 1, '\2'));
    HWND bar = DOBUT(0, 0, 0);
    ASSERT_NE(bar, 0);
    Script("select DIRUN 101 \"[src]\"");
    Check([bar] {
        ASSERT_NE(g_state.dialogDirectory, 0);
        SendMessage(bar, WM_CLOSE, 0, 0);
    });
    Script("key press shift"); // input for the loop that notices the dialog is gone
    StartInput();
    EXPECT_EQ(LaunchButton(bar, 1540), 0);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(tolvex::FindOpenWindow("DIRUN"), 0);
    for (HGLOBAL block : {g_state.selectionText, g_state.listSpec, g_state.dialogDirectory,
                          g_state.fileSpec, g_state.resultList, g_state.chosenDirectory})
        EXPECT_EQ(GlobalSize(block), 0u) << "block " << block << " is still allocated";
    EXPECT_EQ(ExecLog(), Lines{"c:\\bin\\report "});
    EXPECT_EQ(WaitForReport().size(), 1u); // only its directory: no arguments
}

// The command line holds 1023 characters: only whole entries go in.
TEST_F(LaunchSourceTest, TooManyMarkedFilesStopAtTheLastWholeEntryThatFits) {
    std::string dos = "c:\\src\\many";
    for (int i = 0; i < 100; ++i) {
        char name[32];
        snprintf(name, sizeof name, "entry%03d.txt", i);
        MakeFile(std::string("c/src/many/") + name);
    }
    Script("select DIRUN 101 \"[src]\"\nselect DIRUN 101 \"[many]\"\nclick DIRUN 106\nclick "
           "DIRUN 1");
    EXPECT_EQ(Launch(), 0);
    Lines log = ExecLog();
    ASSERT_EQ(log.size(), 1u);
    std::string expected = "c:\\bin\\report ";
    for (int i = 0;; ++i) {
        char entry[64];
        snprintf(entry, sizeof entry, "%s\\entry%03d.txt ", dos.c_str(), i);
        if (expected.size() + strlen(entry) > 1023)
            break;
        expected += entry;
    }
    EXPECT_EQ(log[0], expected);
    EXPECT_EQ(WaitForReport().front(), HostPath("c/src/many"));
}

} // namespace
