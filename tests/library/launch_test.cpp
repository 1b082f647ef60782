// Launching: the command line that each argument mode hands to WinExec, as the exec log
// records it, and a real program started.
#include "tests/library/library_fixture.h"
#include "tests/support/wait_until.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// One launch of button 1 on panel 1: the texts go into section user1, the preset into g_state, and
// the log must then hold exactly this line.
struct LaunchCase {
    const char* name;
    const char* cmd;  // cmd1 of panel 1 (nullptr: as SettingsText has it)
    const char* sarg; // sarg1
    const char* arg;  // arg1
    int presetMode;   // argMode before the launch
    const char* line; // expected exec log line, without its newline
};

// The program text is followed by one blank even with no arguments after it. sarg1 "0" and "3"
// choose no arguments and the fixed text of arg1, while "4", "01" or an empty text leave argMode
// as it was: with 3 preset, "4" gives "prog kept", and with 0 preset, "01" gives "prog " although
// arg1 holds a text.
const LaunchCase MODE_CASES[] = {
    {"program and no args", "edit.exe", "0", nullptr, 0, "edit.exe "},
    {"no program text", "", "0", nullptr, 0, " "},
    {"fresh panel button", "none", "0", nullptr, 3, "none "},
    {"fixed args", "prog", "3", "-x y", 0, "prog -x y"},
    {"fixed args empty", "prog", "3", "", 0, "prog "},
    {"mode 4 keeps fixed", "prog", "4", "kept", 3, "prog kept"},
    {"mode 01 keeps none", "prog", "01", "unused", 0, "prog "},
    {"empty mode keeps fixed", "prog", "", "kept", 3, "prog kept"},
    {"mode 0 replaces fixed", "prog", "0", "unused", 3, "prog "},
};

TEST_F(LibraryTest, EachModeGivesItsCommandLine) {
    for (const LaunchCase& c : MODE_CASES) {
        SCOPED_TRACE(c.name);
        Restart();
        // Restart renews the library but leaves the files, so without this the exact comparison
        // below would also meet the lines of earlier cases.
        std::filesystem::remove(root_ + "/exec.log");
        std::string settings = SettingsText(2);
        PutKeyAtSectionEnd(settings, "user1", "cmd1", c.cmd);
        PutKeyAtSectionEnd(settings, "user1", "sarg1", c.sarg);
        if (c.arg) {
            PutKeyAtSectionEnd(settings, "user1", "arg1", c.arg);
        }
        WriteSettings(settings);
        WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2));
        HWND bar = StartBar();
        // Set after the bar is up and just before the click, so that the launch finds this mode.
        g_state.argMode = static_cast<uint16_t>(c.presetMode);
        SendMessage(bar, WM_COMMAND, 1540, 0);
        EXPECT_EQ(ExecLog(), std::string(c.line) + "\n");
    }
}

// Button n reads the keys formed with n, in the section of currentPanel.
TEST_F(LibraryTest, ButtonIdsReadTheirOwnKeysOfTheCurrentPanel) {
    WriteSettings(SettingsText(3));
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(3));
    HWND bar = StartBar();
    // Ids count up from 1540 for button 1, so 1551 is button 12 (1551 - 1539) and 1546 is button
    // 7.
    SendMessage(bar, WM_COMMAND, 1551, 0);
    // The bar stays open and only the number changes: the section is picked at the click, so id
    // 1540 now runs cmd1 of user3.
    g_state.currentPanel = 3;
    SendMessage(bar, WM_COMMAND, 1540, 0);
    SendMessage(bar, WM_COMMAND, 1546, 0);
    EXPECT_EQ(ExecLog(), "prog1.12 \nprog3.1 \nprog3.7 \n");
}

// A launch in argument mode 1, which takes the files from the host's directory edit and list.
// selected holds indexes into items; beeps counts for the whole launch, not for each file left
// out.
struct SourceCase {
    const char* name;
    std::string directory;
    std::vector<std::string> items; // in list order
    std::vector<int> selected;
    std::string line;
    size_t beeps;
};

std::string Long(char c, size_t n) {
    return std::string(n, c);
}

// A file adds the directory, a backslash, its name and one blank; the backslash comes even after
// c:\, which gives c:\\a.txt. The limits are met exactly: 255 characters and the closing null fill
// the 256 bytes of keyBuffer, and a directory of 3 + 123 = 126 characters is used, while 3 + 124 =
// 127 drops both files with a single beep.
const SourceCase SOURCE_CASES[] = {
    {"selected in list order",
     "c:\\src",
     {"a.txt", "b.txt", "c.txt"},
     {0, 2},
     "prog c:\\src\\a.txt c:\\src\\c.txt ",
     0},
    {"directory with a backslash", "c:\\", {"a.txt"}, {0}, "prog c:\\\\a.txt ", 0},
    {"nothing selected", "c:\\src", {"a.txt", "b.txt"}, {}, "prog ", 0},
    {"empty list", "c:\\src", {}, {}, "prog ", 0},
    {"blank in a name is quoted",
     "c:\\src",
     {"my file.txt", "z.txt"},
     {0, 1},
     "prog \"c:\\src\\my file.txt\" c:\\src\\z.txt ",
     0},
    {"double quote in a name is left out",
     "c:\\src",
     {"a\"b.txt", "z.txt"},
     {0, 1},
     "prog c:\\src\\z.txt ",
     1},
    {"item longer than keyBuffer is left out",
     "c:\\src",
     {Long('x', 300), "ok.txt"},
     {0, 1},
     "prog c:\\src\\ok.txt ",
     1},
    {"item of 255 characters fits",
     "c:\\s",
     {Long('y', 255)},
     {0},
     "prog c:\\s\\" + Long('y', 255) + " ",
     0},
    {"directory of 126 characters is used whole",
     "c:\\" + Long('d', 123),
     {"a.txt"},
     {0},
     "prog c:\\" + Long('d', 123) + "\\a.txt ",
     0},
    {"directory longer than 126 characters names no files",
     "c:\\" + Long('d', 124),
     {"a.txt", "b.txt"},
     {0, 1},
     "prog ",
     1},
};

TEST_F(LibraryTest, SourceArgsFromTheHostList) {
    for (const SourceCase& c : SOURCE_CASES) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove(root_ + "/exec.log");
        std::string settings = SettingsText(2);
        PutKeyAtSectionEnd(settings, "user1", "cmd1", "prog");
        PutKeyAtSectionEnd(settings, "user1", "sarg1", "1");
        WriteSettings(settings);
        WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2));
        StartInput();
        HWND bar = StartBar();
        // Filled after the bar has started, so the launch has to read the host's controls at the
        // click.
        SetHostFiles(c.directory, c.items, c.selected);
        SendMessage(bar, WM_COMMAND, 1540, 0);
        EXPECT_EQ(ExecLog(), c.line + "\n");
        EXPECT_EQ(HeadlessBeepCount(), c.beeps);
    }
}

// Entries that would take the command line past 1023 characters stay out, whole.
TEST_F(LibraryTest, SourceArgsNeverOverflowTheCommandLine) {
    std::string settings = SettingsText(2);
    PutKeyAtSectionEnd(settings, "user1", "cmd1", "prog");
    PutKeyAtSectionEnd(settings, "user1", "sarg1", "1");
    WriteSettings(settings);
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2));
    std::vector<std::string> items;
    std::vector<int> selected;
    // Counting from 100 gives the names one length, so the size of the first entry holds for the
    // others below.
    for (int i = 0; i < 60; ++i) {
        items.push_back("file" + std::to_string(100 + i) + "_" + Long('n', 20) + ".txt");
        selected.push_back(i);
    }
    StartInput();
    HWND bar = StartBar();
    SetHostFiles("c:\\src", items, selected);
    SendMessage(bar, WM_COMMAND, 1540, 0);
    const std::string log = ExecLog();
    ASSERT_FALSE(log.empty());
    const std::string line = log.substr(0, log.size() - 1);
    EXPECT_LE(line.size(), 1023u);
    const std::string entry = "c:\\src\\" + items[0] + " ";
    // "prog " takes 5 characters. An entry takes 7 for c:\src\, 32 for the name and 1 for the
    // blank, so 1018 / 40 gives 25 files and a line of 1005 characters; a 26th would make it 1045.
    // One beep covers the 35 files left out.
    const size_t fitting = (1023 - 5) / entry.size();
    std::string expected = "prog ";
    for (size_t i = 0; i < fitting; ++i) {
        expected += "c:\\src\\" + items[i] + " ";
    }
    EXPECT_EQ(line, expected);
    EXPECT_EQ(HeadlessBeepCount(), 1u);
    EXPECT_EQ(g_state.launchInProgress, 0);
}

// Puts button 1 of panel 1 in argument mode 2, where the launch opens CMDLINE and waits for a text
// in edit 303. The tests queue their Script and Check steps first; these run in that order once
// StartBar has started the input, some while the dialog is open.
class DialogArgsTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        std::string settings = SettingsText(2);
        PutKeyAtSectionEnd(settings, "user1", "cmd1", "prog");
        PutKeyAtSectionEnd(settings, "user1", "sarg1", "2");
        WriteSettings(settings);
        WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2));
    }
};

TEST_F(DialogArgsTest, TextIsTakenWhenTheEditLosesTheFocus) {
    // Clicking OK takes the focus from edit 303, and that loss stores the text before the dialog
    // closes.
    Script("click PANBAR 1540\nexpect-open CMDLINE\nexpect CMDLINE title \"Command Line\"\n"
           "type CMDLINE 303 \"hello world\"\nclick CMDLINE 1\nexpect-closed CMDLINE");
    Check([this] { EXPECT_EQ(ExecLog(), "prog hello world\n"); });
    // Enter chooses OK without moving the focus: the text of the last loss of focus.
    Script("click PANBAR 1540\ntype CMDLINE 303 \"first\"\nfocus CMDLINE 2\n"
           "type CMDLINE 303 \"second\"\nkey press enter");
    Check([this] { EXPECT_EQ(ExecLog(), "prog hello world\nprog first\n"); });
    // The dialog opens empty every time, and a line that never lost the focus is empty.
    Script("click PANBAR 1540\nexpect CMDLINE 303 \"\"\ntype CMDLINE 303 \"typed\"\n"
           "key press enter");
    Check([this] { EXPECT_EQ(ExecLog(), "prog hello world\nprog first\nprog \n"); });
    // Cancel drops the text, even though clicking it took the focus from the edit, and the launch
    // still goes ahead without arguments: a second "prog " line.
    Script("click PANBAR 1540\ntype CMDLINE 303 \"dropped\"\nclick CMDLINE 2");
    Check([this] { EXPECT_EQ(ExecLog(), "prog hello world\nprog first\nprog \nprog \n"); });
    StartBar();
    RunInput();
    EXPECT_EQ(g_state.launchInProgress, 0);
}

// The cut is not set by dialogLine, which has 1024 bytes. Of 200 typed characters 127 reach the
// log, and the launch still goes on.
TEST_F(DialogArgsTest, OnlyTheFirst127TypedCharactersAreUsed) {
    const std::string typed = Long('t', 200);
    Script("click PANBAR 1540\ntype CMDLINE 303 \"" + typed + "\"\nclick CMDLINE 1");
    StartBar();
    RunInput();
    EXPECT_EQ(ExecLog(), "prog " + Long('t', 127) + "\n");
}

// A hotkey pressed while the command line dialog waits asks for a second launch: it is
// refused with a beep, and the first launch goes on with what was typed.
TEST_F(DialogArgsTest, HotkeyDuringTheDialogDoesNotDisturbTheLaunch) {
    std::string settings = SettingsText(2);
    PutKeyAtSectionEnd(settings, "user1", "cmd1", "prog");
    PutKeyAtSectionEnd(settings, "user1", "sarg1", "2");
    PutKeyAtSectionEnd(settings, "user2", "sarg4", "3");
    PutKeyAtSectionEnd(settings, "user2", "bhotkey4", "1");
    PutKeyAtSectionEnd(settings, "user2", "hotkey4", "116");
    PutKeyAtSectionEnd(settings, "user2", "modkey4", "4");
    WriteSettings(settings);
    // With no table file the bar's start shows a message box, which the first script step answers,
    // and the hotkey has to come from the settings keys above.
    std::filesystem::remove(WinPath("tl.tl"));
    // Moving to Cancel and back makes the edit lose the focus, so "abc" is already stored when
    // Ctrl+F5 arrives.
    Script("click MSGBOX 1\nclick PANBAR 1540\ntype CMDLINE 303 \"abc\"\nfocus CMDLINE 2\n"
           "focus CMDLINE 303\nkey down ctrl\nkey press f5\nkey up ctrl");
    // The refused hotkey has still moved currentPanel to 2. The waiting launch must keep what it
    // took from panel 1, which the next check shows with "prog abc".
    Check([this] {
        EXPECT_EQ(ExecLog(), "");
        EXPECT_EQ(HeadlessBeepCount(), 1u);
        EXPECT_EQ(g_state.currentPanel, 2);
        EXPECT_EQ(ControlText("CMDLINE", 303), "abc");
        EXPECT_EQ(g_state.launchInProgress, 1);
    });
    Script("expect-open CMDLINE\nclick CMDLINE 1\nexpect-closed CMDLINE");
    Check([this] { EXPECT_EQ(ExecLog(), "prog abc\n"); });
    Script("key down ctrl\nkey press f5\nkey up ctrl");
    Check([this] { EXPECT_EQ(ExecLog(), "prog abc\nprog2.4 arg2.4\n"); });
    StartBar();
    RunInput();
}

// A real program: touch, given a file name with a blank, creates exactly that file.
TEST_F(LibraryTest, ARealProgramIsStartedWithItsFiles) {
    std::filesystem::create_directories(DiskPath("out"));
    std::string settings = SettingsText(2);
    PutKeyAtSectionEnd(settings, "user1", "cmd1", "touch");
    PutKeyAtSectionEnd(settings, "user1", "sarg1", "1");
    WriteSettings(settings);
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2));
    StartInput();
    HWND bar = StartBar();
    SetHostFiles("c:\\out", {"made by touch.txt", "second.txt"}, {0, 1});
    SendMessage(bar, WM_COMMAND, 1540, 0);
    EXPECT_EQ(ExecLog(), "touch \"c:\\out\\made by touch.txt\" c:\\out\\second.txt \n");
    // The program runs on its own after the launch returns. second.txt is its last argument, so
    // once that exists the first file has been made too.
    WaitUntilTrue([this] { return FileExists(DiskPath("out/second.txt")); });
    EXPECT_TRUE(FileExists(DiskPath("out/made by touch.txt")));
    EXPECT_TRUE(FileExists(DiskPath("out/second.txt")));
    // This file would appear if the quotes were lost and the name split at its first blank.
    EXPECT_FALSE(FileExists(DiskPath("out/made")));
}

} // namespace

namespace {

// Mode 1 again, but these tests start the bar without the host's edit and list, so the launch asks
// for the files in the DIRUN dialog. F5 is a hotkey of panel 2, entered in both the settings and
// the table file.
class SourceDialogTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        std::filesystem::create_directories(DiskPath("src"));
        for (const char* name : {"a.c", "my file.c", "z.c"}) {
            WriteFileBytes(DiskPath("src/") + name, "x");
        }
        std::string settings = SettingsText(2);
        PutKeyAtSectionEnd(settings, "user1", "cmd1", "prog");
        PutKeyAtSectionEnd(settings, "user1", "sarg1", "1");
        PutKeyAtSectionEnd(settings, "user2", "bhotkey1", "1");
        PutKeyAtSectionEnd(settings, "user2", "hotkey1", "116");
        WriteSettings(settings);
        WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2, {{2, 0, 1, VK_F5, 0}}));
    }
};

// The dialog's result is taken entry by entry; a name with a blank is quoted.
TEST_F(SourceDialogTest, ChosenFilesFollowTheProgram) {
    // Choosing "[src]" in list 101 moves the dialog into that folder, so that list 100 then offers
    // its files.
    Script("click PANBAR 1540\nselect DIRUN 101 \"[src]\"\n"
           "select DIRUN 100 \"a.c\" \"my file.c\" \"z.c\"\nclick DIRUN 1");
    Check([this] {
        EXPECT_EQ(ExecLog(), "prog c:\\src\\a.c \"c:\\src\\my file.c\" c:\\src\\z.c \n");
        EXPECT_EQ(g_state.resultList, 0);
        EXPECT_EQ(g_state.chosenDirectory, 0);
    });
    // Button 2 cancels the dialog, yet the program is still started, with no files.
    Script("click PANBAR 1540\nclick DIRUN 2");
    Check([this] {
        EXPECT_EQ(ExecLog(), "prog c:\\src\\a.c \"c:\\src\\my file.c\" c:\\src\\z.c \nprog \n");
    });
    StartBar(false);
    RunInput();
}

// A name with a blank before a double quote cannot be passed: it is left out whole, and
// no piece of it stands in for another file.
TEST_F(SourceDialogTest, ANameWithAQuoteIsLeftOutWhole) {
    WriteFileBytes(DiskPath("src/q \"r.c"), "x");
    // The raw string hands the backslash on to the script, where it marks the quote as part of the
    // name.
    Script(R"(click PANBAR 1540
select DIRUN 101 "[src]"
select DIRUN 100 "a.c" "q \"r.c" "z.c"
click DIRUN 1)");
    StartBar(false);
    RunInput();
    EXPECT_EQ(ExecLog(), "prog c:\\src\\a.c c:\\src\\z.c \n");
    EXPECT_EQ(HeadlessBeepCount(), 1u);
}

// A hotkey while the source files dialog is open: refused, the dialog goes on.
TEST_F(SourceDialogTest, HotkeyWhileTheDialogIsOpenIsRefused) {
    Script("click PANBAR 1540\nselect DIRUN 101 \"[src]\"\nkey press f5");
    Check([this] {
        EXPECT_EQ(ExecLog(), "");
        EXPECT_EQ(HeadlessBeepCount(), 1u);
        EXPECT_NE(tolvex::FindOpenWindow("DIRUN"), 0);
    });
    // The refused press is not kept for later: only this second F5 launches, so prog2.1 stands in
    // the log once.
    Script("select DIRUN 100 \"z.c\"\nclick DIRUN 1\nkey press f5");
    StartBar(false);
    RunInput();
    EXPECT_EQ(ExecLog(), "prog c:\\src\\z.c \nprog2.1 \n");
}

} // namespace
