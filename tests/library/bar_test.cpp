// The bar: what it shows, how the arrows step, and how it closes.
#include "tests/library/library_fixture.h"
#include "tests/support/label_cases.h"

#include "platform/user/display.h"

namespace {

struct StepCase {
    const char* usenum;
    int startPanel;
    const char* arrow;
    int expectedPanel;
};

// In range the arrows wrap at 1 and at the count; out of range (a count lowered by hand,
// or a count of 0) either arrow brings the panel back.
const StepCase STEP_CASES[] = {
    {"5", 5, "up", 1}, {"5", 1, "down", 5},  {"5", 3, "up", 4},   {"5", 3, "down", 2},
    {"1", 1, "up", 1}, {"1", 1, "down", 1},  {"5", 7, "up", 1},   {"5", 7, "down", 5},
    {"0", 1, "up", 1}, {"0", 1, "down", 1},  {"100", 1, "up", 1}, {"", 1, "down", 1},
    {"5", 0, "up", 1}, {"5", -3, "down", 5},
};

class BarStepTest : public LibraryTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(BarStepTest, ArrowStepsToTheExpectedPanel) {
    const StepCase& step = GetParam();
    std::string settings = SettingsText(7);
    PutKeyAtSectionEnd(settings, "butsys", "usenum", step.usenum);
    WriteSettings(settings);
    WriteFileBytes(WinPath("tl.tl"),
                   TableFileBytes(static_cast<uint16_t>(ParsePanelCount(step.usenum))));
    Script(std::string("scroll PANBAR 176 ") + step.arrow);
    Check([&step] {
        EXPECT_EQ(g_state.currentPanel, step.expectedPanel);
        EXPECT_EQ(ControlText("PANBAR", 178), std::to_string(step.expectedPanel));
        EXPECT_EQ(ControlText("PANBAR", 116), "Panel " + std::to_string(step.expectedPanel));
    });
    StartInput();
    BUTIN(MakeHost(), 0);
    g_state.currentPanel = static_cast<int16_t>(step.startPanel);
    DOBUT(host_, 101, 102);
    RunInput();
    EXPECT_EQ(HeadlessBeepCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Arrows, BarStepTest, ::testing::ValuesIn(STEP_CASES));

TEST_F(LibraryTest, OtherScrollCodesChangeNothing) {
    WriteSettings(SettingsText(5));
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(5));
    Script("scroll PANBAR 176 up\nscroll PANBAR 176 pageup\nscroll PANBAR 176 pagedown\n"
           "scroll PANBAR 176 top\nscroll PANBAR 176 bottom");
    Check([] { EXPECT_EQ(ControlText("PANBAR", 178), "2"); });
    HWND bar = StartBar();
    for (WPARAM code : {2, 3, 4, 5, 6, 7, 8}) {
        EXPECT_EQ(BUTDLGPROC(bar, WM_VSCROLL, code, 0), TRUE) << code;
    }
    RunInput();
    EXPECT_EQ(g_state.currentPanel, 2);
}

// A count that reads as more than 99 (two characters: A0 is 170; -1 is negative) is
// replaced by 2 in memory and in the file, without a notice.
TEST_F(LibraryTest, PanelCountAboveNinetyNineBecomesTwo) {
    for (const char* usenum : {"A0", "-1"}) {
        Restart();
        std::string settings = SettingsText(3);
        PutKeyAtSectionEnd(settings, "butsys", "usenum", usenum);
        WriteSettings(settings);
        WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2));
        Script("expect-closed MSGBOX\nscroll PANBAR 176 up");
        Check([] { EXPECT_EQ(ControlText("PANBAR", 178), "2"); });
        Script("scroll PANBAR 176 up");
        Check([] { EXPECT_EQ(ControlText("PANBAR", 178), "1"); });
        StartBar();
        RunInput();
        EXPECT_EQ(g_state.panelCount, 2) << usenum;
        EXPECT_EQ(ReadSetting("butsys", "usenum"), "2") << usenum;
    }
}

TEST_F(LibraryTest, PanelWithoutSectionShowsDefaultsAndLongLabelsAreCut) {
    std::string settings = SettingsText(3);
    PutKeyAtSectionEnd(settings, "butsys", "usenum", "5");
    PutKeyAtSectionEnd(settings, "user1", "button4", "TwelveChars!");
    WriteSettings(settings);
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(5));
    Check([] { EXPECT_EQ(ControlText("PANBAR", 1543), "TwelveCha"); });
    Script("scroll PANBAR 176 down");
    Check([] {
        EXPECT_EQ(ControlText("PANBAR", 116), "unknown panel");
        for (int n = 1; n <= 12; ++n) {
            EXPECT_EQ(ControlText("PANBAR", 1539 + n), "button" + std::to_string(n));
        }
        EXPECT_EQ(ControlText("PANBAR", 178), "5");
    });
    StartBar();
    RunInput();
}

TEST_F(LibraryTest, CommandsOutsideTheButtonsAreNotHandled) {
    WriteSettings(SettingsText(2));
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2));
    HWND bar = StartBar();
    for (WPARAM id : {1538, 1539, 1552, 200}) {
        EXPECT_EQ(BUTDLGPROC(bar, WM_COMMAND, id, 0), FALSE) << id;
    }
    EXPECT_EQ(BUTDLGPROC(bar, 1025, 0, 0), TRUE);
    EXPECT_EQ(ExecLog(), "");
}

// Closing posts exactly one command 200; the host opens a new bar that shows the panel
// left current, without a first run.
TEST_F(LibraryTest, CloseTellsTheHostOnceAndANewBarKeepsThePanel) {
    WriteSettings(SettingsText(4));
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(4));
    HWND first = 0;
    Script("scroll PANBAR 176 up\nscroll PANBAR 176 up\nclose PANBAR\nexpect-closed PANBAR");
    Check([&first] {
        EXPECT_EQ(g_state.barWindow, 0);
        EXPECT_FALSE(IsWindow(first));
        EXPECT_EQ(SendMessage(first, WM_CLOSE, 0, 0), 0); // a second close reaches nothing
    });
    Script("expect-closed PANBAR"); // lets the posted command through
    Check([this] {
        EXPECT_EQ(BarClosedCount(), 1);
        EXPECT_NE(DOBUT(host_, 101, 102), 0);
    });
    Script("expect-open PANBAR\nexpect-closed MSGBOX\nexpect PANBAR 178 \"3\"\n"
           "expect PANBAR 116 \"Panel 3\"\nclick PANBAR 1546");
    Check([this] { EXPECT_EQ(ExecLog(), "prog3.7 \n"); });
    first = StartBar();
    RunInput();
    EXPECT_EQ(BarClosedCount(), 1);
}

// The configuration dialog is owned by the host, so the bar would still take clicks: a
// second "Custom Defs" would nest a second dialog (a second table file handle, the hook
// flag lost and the hook installed twice), and a button or an arrow would change the
// panel and mode being edited. The bar takes no input until the dialog has closed.
TEST_F(LibraryTest, BarTakesNoInputWhileTheConfigurationDialogIsOpen) {
    WriteSettings(SettingsText(3));
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(3));
    Script("click PANBAR 1537\nexpect-open CUSTOMDLG\nclick PANBAR 1537\nclick PANBAR 1540\n"
           "scroll PANBAR 176 up\nclose PANBAR\nclick CUSTOMDLG 2\nexpect-closed CUSTOMDLG");
    Check([] {
        EXPECT_EQ(g_state.hookInstalled, 1);
        EXPECT_EQ(g_state.currentPanel, 1);
        EXPECT_EQ(g_state.configTableFile, HFILE_ERROR);
    });
    Script("click PANBAR 1541");
    Check([this] { EXPECT_EQ(ExecLog(), "prog1.2 \n"); });
    StartBar();
    RunInput();
    EXPECT_EQ(BarClosedCount(), 0);
}

} // namespace

TEST_F(LibraryTest, BarShowsNineCharactersOfEachLabelAndThirtyOfThePanelName) {
    std::string settings = SettingsText(2);
    for (size_t n = 0; n < std::size(kLabelCases); ++n) {
        PutKeyAtSectionEnd(settings, "user1", "button" + std::to_string(n + 1),
                           kLabelCases[n].typed);
    }
    PutKeyAtSectionEnd(settings, "user1", "panel",
                       "Caf\xe9 \x93Panel\x94 d\xe9j\xe0 vu, mit langem Namen");
    WriteSettings(settings);
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2));
    Check([] {
        for (size_t n = 0; n < std::size(kLabelCases); ++n) {
            EXPECT_EQ(ControlText("PANBAR", int(1540 + n)), kLabelCases[n].kept)
                << kLabelCases[n].typed;
        }
        EXPECT_EQ(ControlText("PANBAR", 116), "Caf\xe9 \x93Panel\x94 d\xe9j\xe0 vu, mit lang");
    });
    StartBar();
    RunInput();
}
