// The configuration dialog: what it shows, its scroll bars, the panel name and the
// button and argument-mode choices.
#include "tests/config/config_fixture.h"

#include "platform/headless/headless.h"

namespace {

// The twelve captions are controls 400 to 411, so button k is control 399 + k. The test settings
// label button k of panel p "Lp.k": on panel 2, control 404 has to read "L2.5".
void ExpectCaptions(int panel) {
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(ControlText("CUSTOMDLG", 399 + k),
                  "L" + std::to_string(panel) + "." + std::to_string(k));
    }
}

TEST_F(ConfigTest, OpeningShowsTheCurrentPanelFromTheSettingsFile) {
    // Buttons are numbered from 1 in the settings file but from 0 in g_state, so the keys ending
    // in 5 belong to selectedButton 4 and control 404. Mode 2 selects radio button 430 + 2 = 432,
    // and key 116 with modifier 4 reads "Ctl F5".
    std::string settings = SettingsText(3);
    PutKeyAtSectionEnd(settings, "user2", "sarg5", "2");
    PutKeyAtSectionEnd(settings, "user2", "bhotkey5", "1");
    PutKeyAtSectionEnd(settings, "user2", "hotkey5", "116");
    PutKeyAtSectionEnd(settings, "user2", "modkey5", "4");
    StartLibrary(settings, 3);
    g_state.currentPanel = 2;
    g_state.selectedButton = 4;
    // Script and Check queue their steps in order, and RunConfigDialog below starts the input. The
    // checks therefore run while the dialog is open, after the steps queued before them.
    Check([] {
        EXPECT_EQ(WindowTitle("CUSTOMDLG"), "Config panel: Panel 2");
        EXPECT_EQ(ControlText("CUSTOMDLG", 140), "Panel 2");
        EXPECT_EQ(ControlText("CUSTOMDLG", 129), "2");
        EXPECT_EQ(ControlText("CUSTOMDLG", 139), "3");
        ExpectCaptions(2);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 404), 1u);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 400), 0u);
        EXPECT_EQ(ControlText("CUSTOMDLG", 434), "L2.5");
        EXPECT_EQ(ControlText("CUSTOMDLG", 435), "prog2.5");
        EXPECT_EQ(ControlText("CUSTOMDLG", 436), "arg2.5");
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 432), 1u);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 430), 0u);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 500), 1u);
        EXPECT_EQ(ControlText("CUSTOMDLG", 142), "Ctl F5");
        // Opening takes the hotkey hook away and opens the table file. The hook has to be back
        // once the dialog has returned, even after Cancel.
        EXPECT_EQ(g_state.hookInstalled, 0);
        EXPECT_NE(g_state.configTableFile, HFILE_ERROR);
    });
    Script("click CUSTOMDLG 2");
    // The dialog returns 0 when it is closed through control 2 and 1 when it is closed through
    // control 1.
    EXPECT_EQ(RunConfigDialog(), 0);
    EXPECT_EQ(g_state.hookInstalled, 1);
    EXPECT_EQ(g_state.currentPanel, 2);
}

// Missing keys show their defaults; a stored "DEFAULT" label, in any case, is a label.
TEST_F(ConfigTest, MissingKeysShowDefaultsAndOnlyAMissingFirstLabelMakesAFreshPanel) {
    // Panel 1 has a label but no name, panel 2 has a lower-case label, and panel 3 has a name and
    // a program but no button1. The missing button1 alone makes panel 3 count as fresh.
    std::string settings = "[butsys]\r\nusenum=4\r\n"
                           "[user1]\r\nbutton1=DEFAULT\r\ncmd2=keep\r\nsarg1=02\r\n"
                           "bhotkey1=\r\nhotkey1=65\r\n"
                           "[user2]\r\nbutton1=default\r\npanel=Second\r\n"
                           "[user3]\r\npanel=Old\r\ncmd1=lost\r\n";
    StartLibrary(settings, 4);
    // Panel 0 lies below the first row, so the dialog has to open on panel 1.
    g_state.currentPanel = 0;
    g_state.argMode = 2;
    Check([] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 129), "1");
        EXPECT_EQ(WindowTitle("CUSTOMDLG"), "Config panel: panel");
        EXPECT_EQ(ControlText("CUSTOMDLG", 400), "DEFAULT");
        EXPECT_EQ(ControlText("CUSTOMDLG", 404), "DEFAULT");
        // The defaults differ by field: a missing program shows as empty text, a missing argument
        // as "none", a missing label as "DEFAULT" and a missing panel name as "panel".
        EXPECT_EQ(ControlText("CUSTOMDLG", 435), "");
        EXPECT_EQ(ControlText("CUSTOMDLG", 436), "none");
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 432), 1u); // "02" keeps the mode
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 500), 1u); // empty counts as on
        EXPECT_EQ(ControlText("CUSTOMDLG", 142), "A");
    });
    Script("scroll CUSTOMDLG 127 up");
    Check([] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 400), "default");
        EXPECT_EQ(WindowTitle("CUSTOMDLG"), "Config panel: Second");
    });
    Script("scroll CUSTOMDLG 127 up");
    // Reaching panel 3 replaces what the file held for it: the name "Old" and the program "lost"
    // give way to the fresh values, and all twelve labels become "Blank".
    Check([] {
        EXPECT_EQ(WindowTitle("CUSTOMDLG"), "Config panel: Unprogrammed panel");
        EXPECT_EQ(ControlText("CUSTOMDLG", 140), "Unprogrammed panel");
        for (int id = 400; id <= 411; ++id) {
            EXPECT_EQ(ControlText("CUSTOMDLG", id), "Blank");
        }
        EXPECT_EQ(ControlText("CUSTOMDLG", 435), "none");
        EXPECT_EQ(ControlText("CUSTOMDLG", 436), "none");
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 430), 1u);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 500), 0u);
        EXPECT_EQ(ControlText("CUSTOMDLG", 142), "None");
    });
    Script("click CUSTOMDLG 2");
    EXPECT_EQ(RunConfigDialog(), 0);
    // Defaults that were merely shown are not stored, so panel 1 still has no name in the file.
    // The fresh values of panel 3 were written on arrival and outlive Cancel, while panel 4, which
    // was not visited, gets no name.
    EXPECT_EQ(ReadSetting("user1", "button1"), "DEFAULT");
    EXPECT_EQ(ReadSetting("user1", "cmd2"), "keep");
    EXPECT_EQ(ReadSetting("user1", "panel"), "<missing>");
    EXPECT_EQ(ReadSetting("user2", "panel"), "Second");
    EXPECT_EQ(ReadSetting("user3", "panel"), "Unprogrammed panel");
    EXPECT_EQ(ReadSetting("user3", "cmd1"), "none");
    EXPECT_EQ(ReadSetting("user3", "button12"), "Blank");
    EXPECT_EQ(ReadSetting("user4", "panel"), "<missing>");
}

// The hotkey table has rows for panels 1 to 99 only, whatever the bar left behind.
TEST_F(ConfigTest, EditedPanelStaysWithinTheTableRows) {
    StartLibrary(SettingsText(3), 3);
    // 150 is brought down to 99, the last row. Panel 99 has no button1 in these settings, so
    // opening on it also writes the fresh values to user99.
    g_state.currentPanel = 150;
    Check([] { EXPECT_EQ(ControlText("CUSTOMDLG", 129), "99"); });
    Script("click CUSTOMDLG 2");
    RunConfigDialog();
    EXPECT_EQ(g_state.currentPanel, 99);
    EXPECT_EQ(ReadSetting("user99", "panel"), "Unprogrammed panel");

    // The second opening runs in the same library and tests the lower end: -4 becomes 1.
    g_state.currentPanel = -4;
    Check([] { EXPECT_EQ(ControlText("CUSTOMDLG", 129), "1"); });
    Script("click CUSTOMDLG 2");
    RunConfigDialog();
    EXPECT_EQ(g_state.currentPanel, 1);
}

// A count of 0, as "usenum=0" leaves it, sends the Group arrows to row 0 but never there.
TEST_F(ConfigTest, PanelCountOfZeroKeepsTheEditedPanelInTheTable) {
    StartLibrary(SettingsText(2), 0);
    // A step down from the first panel wraps to the panel count, which is 0 here, and has to end
    // on panel 1 again. A step up from there has no second panel to go to and stays on 1.
    Script("scroll CUSTOMDLG 127 down");
    Check([] {
        EXPECT_EQ(g_state.currentPanel, 1);
        EXPECT_EQ(ControlText("CUSTOMDLG", 129), "1");
    });
    Script("scroll CUSTOMDLG 127 up");
    Check([] { EXPECT_EQ(ControlText("CUSTOMDLG", 129), "1"); });
    Script("click CUSTOMDLG 2");
    RunConfigDialog();
    EXPECT_EQ(g_state.currentPanel, 1);
    // A fresh panel would have been written to user0 if row 0 had been shown even briefly.
    EXPECT_EQ(ReadSetting("user0", "panel"), "<missing>");
}

TEST_F(ConfigTest, ButtonChoiceSurvivesPanelStepsAndTheNextOpening) {
    StartLibrary(SettingsText(5), 5);
    g_state.currentPanel = 3;
    // Control 406 is button 7, kept as index 6 in g_state.selectedButton. The edit fields follow
    // the choice, and the radio button chosen before has to be cleared.
    Script("click CUSTOMDLG 406");
    Check([] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 434), "L3.7");
        EXPECT_EQ(ControlText("CUSTOMDLG", 435), "prog3.7");
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 406), 1u);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 400), 0u);
    });
    // A panel step reloads the captions and the edit fields for the new panel but keeps the button
    // index, so "L3.7" turns into "L4.7".
    Script("scroll CUSTOMDLG 127 up");
    Check([] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 129), "4");
        EXPECT_EQ(WindowTitle("CUSTOMDLG"), "Config panel: Panel 4");
        ExpectCaptions(4);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 406), 1u);
        EXPECT_EQ(ControlText("CUSTOMDLG", 434), "L4.7");
        EXPECT_EQ(ControlText("CUSTOMDLG", 436), "arg4.7");
    });
    Script("click CUSTOMDLG 1");
    EXPECT_EQ(RunConfigDialog(), 1);
    EXPECT_EQ(g_state.selectedButton, 6);
    EXPECT_EQ(g_state.currentPanel, 4);

    // Nothing is set between the two openings: the panel and the button come from what the first
    // run left in g_state.
    Check([] {
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 406), 1u);
        EXPECT_EQ(ControlText("CUSTOMDLG", 434), "L4.7");
    });
    Script("click CUSTOMDLG 2");
    EXPECT_EQ(RunConfigDialog(), 0);
}

TEST_F(ConfigTest, GroupArrowsWrapAround) {
    StartLibrary(SettingsText(10), 10);
    g_state.currentPanel = 10;
    // With ten panels, up from 10 gives 1, down from 1 gives 10, and another step down gives 9.
    Script("scroll CUSTOMDLG 127 up");
    Check([] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 129), "1");
        ExpectCaptions(1);
    });
    Script("scroll CUSTOMDLG 127 down");
    Check([] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 129), "10");
        EXPECT_EQ(WindowTitle("CUSTOMDLG"), "Config panel: Panel 10");
    });
    Script("scroll CUSTOMDLG 127 down");
    Check([] { EXPECT_EQ(ControlText("CUSTOMDLG", 129), "9"); });
    // Paging and jumping to an end are ignored by this bar, which moves by single steps, so the
    // panel stays at 9.
    Script("scroll CUSTOMDLG 127 pagedown\nscroll CUSTOMDLG 127 top");
    Check([] { EXPECT_EQ(ControlText("CUSTOMDLG", 129), "9"); });
    Script("click CUSTOMDLG 2");
    RunConfigDialog();
    EXPECT_EQ(g_state.currentPanel, 9);
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "10");
}

TEST_F(ConfigTest, LoweringTheCountBelowTheEditedPanelMovesToIt) {
    StartLibrary(SettingsText(5), 5);
    g_state.currentPanel = 5;
    g_state.selectedButton = 2;
    // Lowering the count from 5 to 4 leaves panel 5 outside the range, so the dialog moves to
    // panel 4 and reloads it. The chosen button stays at index 2, which is "L4.3".
    Script("scroll CUSTOMDLG 138 down");
    Check([] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 139), "4");
        EXPECT_EQ(ControlText("CUSTOMDLG", 129), "4");
        EXPECT_EQ(WindowTitle("CUSTOMDLG"), "Config panel: Panel 4");
        ExpectCaptions(4);
        EXPECT_EQ(ControlText("CUSTOMDLG", 434), "L4.3");
    });
    Script("click CUSTOMDLG 1");
    EXPECT_EQ(RunConfigDialog(), 1);
    // OK writes the lowered count to the settings file, and the first word of the table file holds
    // the same count.
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "4");
    EXPECT_EQ(ReadSetting("user5", "panel"), "Panel 5"); // nothing is deleted
    EXPECT_EQ(WordAt(ReadFileBytes(WinPath("tl.tl")), 0), 4);
}

TEST_F(ConfigTest, PanelNameIsTakenWhenItsEditLosesTheFocus) {
    StartLibrary(SettingsText(2), 2);
    Script("type CUSTOMDLG 140 \"Renamed\"");
    // Typing alone changes nothing outside the edit. The title follows when the focus moves to
    // another control.
    Check([] { EXPECT_EQ(WindowTitle("CUSTOMDLG"), "Config panel: Panel 1"); });
    Script("focus CUSTOMDLG 434");
    Check([] { EXPECT_EQ(WindowTitle("CUSTOMDLG"), "Config panel: Renamed"); });
    // The name is stored although the dialog is cancelled, and it is cut to 30 characters, which
    // ends it inside "than".
    Script("type CUSTOMDLG 140 \"A name that is much longer than thirty characters\"\n"
           "click CUSTOMDLG 2");
    EXPECT_EQ(RunConfigDialog(), 0);
    EXPECT_EQ(ReadSetting("user1", "panel"), "A name that is much longer tha");
}

// Enter chooses OK with the focus still in the name: the name goes as the dialog does.
TEST_F(ConfigTest, PanelNameTypedAndClosedWithEnterIsKept) {
    StartLibrary(SettingsText(2), 2);
    Script("type CUSTOMDLG 140 \"Kept\"\nkey press enter");
    EXPECT_EQ(RunConfigDialog(), 1);
    EXPECT_EQ(ReadSetting("user1", "panel"), "Kept");
}

TEST_F(ConfigTest, ArgumentModeChoiceIsDroppedByChoosingAnotherButton) {
    StartLibrary(SettingsText(2), 2);
    // Controls 430 to 433 stand for the modes 0 to 3, so this click sets mode 3 in g_state without
    // writing sarg1.
    Script("click CUSTOMDLG 433");
    Check([] {
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 433), 1u);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 430), 0u);
        EXPECT_EQ(g_state.argMode, 3);
    });
    // Going to button 2 and back loads button 1 from the settings file again. The file still holds
    // mode 0, so the unsaved 3 is gone.
    Script("click CUSTOMDLG 401\nclick CUSTOMDLG 400");
    Check([] {
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 430), 1u);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 433), 0u);
        EXPECT_EQ(g_state.argMode, 0);
    });
    Script("click CUSTOMDLG 2");
    RunConfigDialog();
    EXPECT_EQ(ReadSetting("user1", "sarg1"), "0");
}

TEST_F(ConfigTest, TemplateHasEveryControlWithItsKind) {
    StartLibrary(SettingsText(2), 2);
    Check([] {
        std::optional<tolvex::WindowView> view =
            tolvex::ViewWindow(tolvex::FindOpenWindow("CUSTOMDLG"));
        // A failed assertion leaves just this lambda. The queued click on Cancel still follows and
        // closes the dialog.
        ASSERT_TRUE(view);
        EXPECT_EQ(view->children.size(), 39u);
        // Without WS_SYSMENU the title bar has no close box.
        EXPECT_EQ(view->style & WS_SYSMENU, 0u);
        // These are plain radio buttons, not the automatic kind, so Windows does not move the mark
        // between them. The dialog procedure has to set and clear it in both groups, which the
        // checks on 400 to 411 and 430 to 433 in the other tests rely on.
        for (HWND child : view->children) {
            tolvex::WindowView control = *tolvex::ViewWindow(child);
            if ((control.id >= 400 && control.id <= 411) ||
                (control.id >= 430 && control.id <= 433)) {
                EXPECT_EQ(control.style & BS_TYPEMASK, (DWORD)BS_RADIOBUTTON) << control.id;
            }
        }
        // The same goes for "Use Hot Key": a BS_CHECKBOX does not toggle itself, so the dialog has
        // to change its mark on every click.
        EXPECT_EQ(tolvex::ViewWindow(GetDlgItem(tolvex::FindOpenWindow("CUSTOMDLG"), 500))->style &
                      BS_TYPEMASK,
                  (DWORD)BS_CHECKBOX);
    });
    Script("click CUSTOMDLG 2");
    RunConfigDialog();
}

} // namespace

namespace {

TEST_F(ConfigTest, MaxGroupStopsAtTwoAndNinetyNineWithABeep) {
    StartLibrary(SettingsText(3), 3);
    // Starting at 98 puts the upper limit one step away. Beeps are compared with the number
    // counted before the dialog opens, so earlier ones do not matter.
    g_state.panelCount = 98;
    size_t beeps = HeadlessBeepCount();
    Script("scroll CUSTOMDLG 138 up");
    Check([beeps] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 139), "99");
        EXPECT_EQ(HeadlessBeepCount(), beeps);
    });
    // The step to 99 was silent. This one would pass the limit, so the count stays and one beep is
    // added.
    Script("scroll CUSTOMDLG 138 up");
    Check([beeps] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 139), "99");
        EXPECT_EQ(HeadlessBeepCount(), beeps + 1);
        // The count is put back to 3 while the dialog is open, so the next step down reaches the
        // lower limit of 2 silently and the one after it beeps.
        g_state.panelCount = 3;
    });
    Script("scroll CUSTOMDLG 138 down");
    Check([beeps] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 139), "2");
        EXPECT_EQ(HeadlessBeepCount(), beeps + 1);
    });
    Script("scroll CUSTOMDLG 138 down");
    Check([beeps] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 139), "2");
        EXPECT_EQ(HeadlessBeepCount(), beeps + 2);
    });
    // Paging and jumping to an end are no attempts to pass a limit: they change neither the count
    // nor the number of beeps.
    Script("scroll CUSTOMDLG 138 pageup\nscroll CUSTOMDLG 138 bottom");
    Check([beeps] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 139), "2");
        EXPECT_EQ(HeadlessBeepCount(), beeps + 2);
        for (UINT type : tolvex::HeadlessBeeps()) {
            EXPECT_EQ(type, 1u);
        }
    });
    Script("click CUSTOMDLG 1");
    EXPECT_EQ(RunConfigDialog(), 1);
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "2");
}

// The raised count lives in memory and in the rebuilt table file only, so the next bar
// finds the table file at odds with the settings file and makes it again.
TEST_F(ConfigTest, CancelAfterRaisingTheCountKeepsTheOldCountInTheSettingsFile) {
    StartLibrary(SettingsText(10), 10);
    // Two steps raise the count from 10 to 12. Cancel leaves usenum at 10, but closing rebuilds
    // the table file with the 12 held in memory.
    Script("scroll CUSTOMDLG 138 up\nscroll CUSTOMDLG 138 up\nclick CUSTOMDLG 2");
    EXPECT_EQ(RunConfigDialog(), 0);
    EXPECT_EQ(g_state.panelCount, 12);
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "10");
    EXPECT_EQ(WordAt(ReadFileBytes(WinPath("tl.tl")), 0), 12);

    // The first word of tl.tl is now 12 while usenum is 10, so DOBUT asks before it makes the file
    // again. Control 1 accepts, and both the count in memory and the file go back to 10.
    Script("expect MSGBOX 65535 \"TL.TL File Doesn't Exist, Ready To Create\"\n"
           "click MSGBOX 1");
    // DOBUT is called directly here, so the input has to be started by hand, after its steps are
    // queued.
    StartInput();
    EXPECT_NE(DOBUT(0, 0, 0), 0);
    EXPECT_EQ(ControlText("PANBAR", 178), "1");
    EXPECT_EQ(g_state.panelCount, 10);
    EXPECT_EQ(WordAt(ReadFileBytes(WinPath("tl.tl")), 0), 10);
}

} // namespace
