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

// A launch through the dialog: the sandbox files made first, where the process stands, the
// dialog's input, then the command line logged and what the program saw.
struct LaunchCase {
    const char* name;
    std::vector<std::string> files;
    const char* startIn; // sandbox directory made current before, or nullptr
    const char* script;
    const char* execLog;
    const char* ranIn;              // sandbox directory; nullptr: the test's own directory
    std::vector<std::string> given; // sandbox paths of the arguments
};

const LaunchCase kLaunchCases[] = {
    {"MarkedFilesFollowTheProgramAndItRunsInTheirDirectory",
     {},
     nullptr,
     "select DIRUN 101 \"[src]\"\nselect DIRUN 100 \"x.c\" \"y.c\"\nclick DIRUN 1",
     "c:\\bin\\report c:\\src\\x.c c:\\src\\y.c ",
     "c/src",
     {"c/src/x.c", "c/src/y.c"}},
    // "c:" is the root of drive C in the dialog, also when the process stands elsewhere on C.
    {"FilesMarkedInTheRootRunTheProgramInThatRoot",
     {"c/autoexec.bat"},
     "c/src",
     "select DIRUN 101 \"[src]\"\nselect DIRUN 101 \"[..]\"\n"
     "select DIRUN 100 \"autoexec.bat\"\nclick DIRUN 1",
     "c:\\bin\\report c:\\autoexec.bat ",
     "c",
     {"c/autoexec.bat"}},
    // Blanks in the directory or a name: each file still reaches the program as one argument.
    {"PathsWithBlanksReachTheProgramWhole",
     {"c/my docs/a.c", "c/my docs/b c.c"},
     nullptr,
     "select DIRUN 101 \"[my docs]\"\nclick DIRUN 106\nclick DIRUN 1",
     "c:\\bin\\report \"c:\\my docs\\a.c\" \"c:\\my docs\\b c.c\" ",
     "c/my docs",
     {"c/my docs/a.c", "c/my docs/b c.c"}},
    {"CancelStartsTheProgramWithoutArguments",
     {},
     nullptr,
     "select DIRUN 101 \"[src]\"\nselect DIRUN 100 \"x.c\"\nclick DIRUN 2",
     "c:\\bin\\report ",
     nullptr,
     {}},
    {"OkWithNothingMarkedStartsTheProgramWithoutArguments",
     {},
     nullptr,
     "select DIRUN 101 \"[src]\"\nclick DIRUN 1",
     "c:\\bin\\report ",
     "c/src",
     {}},
};

class LaunchThroughTheDialog : public LaunchSourceTest,
                               public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchThroughTheDialog, StartsTheProgramAsChosenAndFreesTheResult) {
    const LaunchCase& c = GetParam();
    for (const std::string& file : c.files)
        MakeFile(file);
    if (c.startIn)
        std::filesystem::current_path(HostPath(c.startIn));
    Lines report{c.ranIn ? HostPath(c.ranIn) : std::filesystem::current_path().string()};
    for (const std::string& file : c.given)
        report.push_back(HostPath(file));
    Script(c.script);
    EXPECT_EQ(Launch(), 0);
    EXPECT_EQ(ExecLog(), Lines{c.execLog});
    EXPECT_EQ(WaitForReport(), report);
    EXPECT_EQ(g_state.resultList, 0);
    EXPECT_EQ(g_state.chosenDirectory, 0);
    EXPECT_EQ(g_state.dialogDirectory, 0);
}

INSTANTIATE_TEST_SUITE_P(LaunchSourceTest, LaunchThroughTheDialog,
                         ::testing::ValuesIn(kLaunchCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
    // Only its directory, where the process stands: no arguments.
    EXPECT_EQ(WaitForReport(), Lines{std::filesystem::current_path().string()});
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
    Lines report{HostPath("c/src/many")};
    for (int i = 0;; ++i) {
        char entry[64];
        snprintf(entry, sizeof entry, "%s\\entry%03d.txt ", dos.c_str(), i);
        if (expected.size() + strlen(entry) > 1023)
            break;
        expected += entry;
        report.push_back(HostPath("c/src/many/" + std::string(entry + dos.size() + 1)));
        report.back().pop_back(); // the blank after the entry
    }
    EXPECT_EQ(log[0], expected);
    EXPECT_EQ(WaitForReport(), report);
}

} // namespace
