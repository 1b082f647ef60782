// The dialog manager: focus on a click, EN_KILLFOCUS, Tab, Enter, Escape, scroll bars,
// buttons of the plain and automatic kinds, list box notifications.
#include "windows_fixture.h"

using namespace windows_test;

namespace {

// Records commands and scrolls; never ends the dialog, so later input still finds it.
BOOL RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    std::string name = NameOf(dialog);
    switch (message) {
    // TRUE hands the initial focus to the dialog manager, which puts it on the first tab stop.
    // That is edit 10 in FORM, so many logs below begin with edit 10 losing the focus.
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND: {
        // The 16-bit packing is used here: the low word of lParam is the control's window and the
        // high word is the notification code.
        HWND control = LOWORD(lParam);
        // A zero window is accepted because a command need not come from a control. A nonzero one
        // must be the very control whose id is in wParam.
        bool fromControl = control == 0 || control == GetDlgItem(dialog, wParam);
        // The suffix appears only on a mismatch, so a correct click on button 3 of FORM logs
        // exactly "FORM 3 0" and a wrong handle breaks the comparison.
        Log(name + " " + std::to_string(wParam) + " " + std::to_string(HIWORD(lParam)) +
            (fromControl ? "" : " (wrong window)"));
        return TRUE;
    }
    case WM_VSCROLL: {
        // For a scroll message the bar's window is in the high word, not the low word as for
        // WM_COMMAND; wParam holds the scroll code.
        bool fromBar = HIWORD(lParam) == GetDlgItem(dialog, ID_SCROLL);
        Log(name + " scroll " + std::to_string(wParam) + (fromBar ? "" : " (wrong window)"));
        return TRUE;
    }
    default: return FALSE;
    }
}

// EN_KILLFOCUS is 512, so a report from edit 10 reads "FORM 10 512".
const std::string kKill = std::to_string(EN_KILLFOCUS);

class DialogManagerTest : public WindowsTest {
  protected:
    // The script is set before the dialog exists and is played by the loop afterwards. The form is
    // still open on return, so callers can query its controls through the handle.
    HWND Run(const std::string& script) {
        Script(script);
        HWND form = CreateDialogIndirect(0, &kForm, 0, RecordingProc);
        RunMessageLoop();
        return form;
    }
};

TEST_F(DialogManagerTest, AnEditReportsLosingTheFocusWhereverTheFocusGoes) {
    struct Case {
        const char* what;
        const char* script;
        std::vector<std::string> log;
    };
    // Each case starts with the focus on edit 10. A report is expected only where the input moves
    // the focus: a static text cannot take it, and Enter and Escape send their command without
    // moving it. Clicking the empty list box 50 moves the focus but selects nothing, so no
    // selection notice follows.
    const Case cases[] = {
        {"click on a push button", "click FORM 3\n", {"FORM 10 " + kKill, "FORM 3 0"}},
        {"click on a check box", "click FORM 20\n", {"FORM 10 " + kKill, "FORM 20 0"}},
        {"click on a list box", "click FORM 50\n", {"FORM 10 " + kKill}},
        {"click on a static text keeps the focus", "click FORM 60\n", {}},
        {"Tab", "key press tab\n", {"FORM 10 " + kKill}},
        {"typing into another edit", "type FORM 11 \"x\"\n", {"FORM 10 " + kKill}},
        {"Enter", "key press enter\n", {"FORM 1 0"}},
        {"Escape", "key press esc\n", {"FORM 2 0"}},
        {"typing into the focused edit", "type FORM 10 \"x\"\n", {}},
    };
    for (const Case& c : cases) {
        // The cases share one fixture object, so SetUp is repeated by hand; each expected log
        // holds only the entries of its own case.
        SetUp();
        Run(c.script);
        EXPECT_EQ(g_log, c.log) << c.what;
    }
}

TEST_F(DialogManagerTest, FocusLostToAnotherWindowIsReportedToo) {
    Script("type FORM 10 \"a\"\nclick BARE 2\n");
    CreateDialogIndirect(0, &kForm, 0, RecordingProc);
    HWND bare = CreateDialogIndirect(0, &kBare, 0, RecordingProc);
    SetFocus(GetDlgItem(bare, IDOK));
    // Moving the focus to BARE already made edit 10 report. Clearing the log leaves only what the
    // script causes: typing brings the focus back to edit 10, and the click on BARE takes it away
    // again.
    g_log.clear();
    RunMessageLoop();
    EXPECT_EQ(g_log, (std::vector<std::string>{"FORM 10 " + kKill, "BARE 2 0"}));
}

TEST_F(DialogManagerTest, EnterChoosesTheFocusedPushButtonWithoutMovingTheFocus) {
    // Focusing 3 makes edit 10 report, and Enter then chooses 3. From edit 11 Enter falls to the
    // default button 1. Leaving 11 reports again, and check box 20 is no push button, so Enter
    // there also gives 1.
    HWND form = Run("focus FORM 3\nkey press enter\nfocus FORM 11\nkey press enter\n"
                    "focus FORM 20\nkey press enter\n");
    EXPECT_EQ(g_log, (std::vector<std::string>{"FORM 10 " + kKill, "FORM 3 0", "FORM 1 0",
                                               "FORM 11 " + kKill, "FORM 1 0"}));
    EXPECT_EQ(GetFocus(), GetDlgItem(form, ID_PLAIN_CHECK));
}

TEST_F(DialogManagerTest, SpaceChoosesTheFocusedButtonWhenReleased) {
    // The mark is tested between key down and key up, which shows that pressing alone changes
    // nothing. In edit 11 the space is plain typing and adds no command to the log.
    HWND form = Run("focus FORM 21\nkey down space\nexpect FORM 21 unchecked\nkey up space\n"
                    "focus FORM 3\nkey press space\nfocus FORM 11\nkey press space\n");
    EXPECT_EQ(IsDlgButtonChecked(form, ID_AUTO_CHECK), 1u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"FORM 10 " + kKill, "FORM 21 0", "FORM 3 0"}));
}

// Enter sends id 1 and Escape id 2. Since the procedure ends nothing, the dialog survives both
// keys and the focus can still be checked on the edit.
TEST_F(DialogManagerTest, EnterWithoutADefaultPushButtonChoosesIdOne) {
    Script("focus BARE 10\nkey press enter\nkey press esc\n");
    HWND bare = CreateDialogIndirect(0, &kBare, 0, RecordingProc);
    RunMessageLoop();
    EXPECT_EQ(g_log, (std::vector<std::string>{"BARE 1 0", "BARE 2 0"}));
    EXPECT_EQ(GetFocus(), GetDlgItem(bare, ID_NAME));
}

TEST_F(DialogManagerTest, TabAndShiftTabMoveAmongTabStopsInTemplateOrder) {
    Script("");
    HWND form = CreateDialogIndirect(0, &kForm, 0, RecordingProc);
    auto idOfFocus = [&] { return GetDlgCtrlID(GetFocus()); };
    std::vector<int> forward;
    for (int i = 0; i < 6; ++i) {
        // Each Tab gets a script and a loop run of its own, because the focus has to be read
        // between key presses. Six presses visit five stops and wrap: from ID_NAME to ID_CITY, OK,
        // Cancel, Apply, then ID_NAME and ID_CITY again.
        Script("key press tab\n");
        RunMessageLoop();
        forward.push_back(idOfFocus());
    }
    EXPECT_EQ(forward, (std::vector<int>{ID_CITY, IDOK, IDCANCEL, ID_APPLY, ID_NAME, ID_CITY}));
    // With Shift held over both presses the focus goes back from ID_CITY to ID_NAME and then wraps
    // to the last stop, ID_APPLY.
    Script("key down shift\nkey press tab\nkey press tab\nkey up shift\n");
    RunMessageLoop();
    EXPECT_EQ(idOfFocus(), ID_APPLY);
    EnableWindow(GetDlgItem(form, IDOK), FALSE);
    Script("key press tab\nkey press tab\n");
    RunMessageLoop();
    EXPECT_EQ(idOfFocus(), ID_CITY); // the disabled OK is no stop
}

TEST_F(DialogManagerTest, AScrollBarArrowSendsItsCodeThenEndScroll) {
    Run("scroll FORM 40 up\nscroll FORM 40 down\nscroll FORM 40 pageup\n"
        "scroll FORM 40 pagedown\nscroll FORM 40 top\nscroll FORM 40 bottom\n");
    std::vector<std::string> expected;
    // These are the line, page, top and bottom codes in script order. Codes 4 and 5 belong to
    // dragging the thumb, which the script does not do. Code 8 is SB_ENDSCROLL and follows each
    // action, giving twelve entries.
    for (int code : {0, 1, 2, 3, 6, 7}) {
        expected.push_back("FORM scroll " + std::to_string(code));
        expected.push_back("FORM scroll 8");
    }
    EXPECT_EQ(g_log, expected);
}

TEST_F(DialogManagerTest, PlainButtonsNeverChangeTheirOwnMarkAutomaticOnesDo) {
    // Clicking 33 after 32 moves the automatic mark within the group, so only the second radio
    // button ends up checked. The plain buttons 20 and 30 report their clicks but leave the
    // marking to the dialog procedure.
    HWND form = Run("click FORM 20\nclick FORM 30\nclick FORM 21\nclick FORM 32\n"
                    "click FORM 33\n");
    EXPECT_EQ(IsDlgButtonChecked(form, ID_PLAIN_CHECK), 0u);
    EXPECT_EQ(IsDlgButtonChecked(form, ID_PLAIN_RADIO_A), 0u);
    EXPECT_EQ(IsDlgButtonChecked(form, ID_AUTO_CHECK), 1u);
    EXPECT_EQ(IsDlgButtonChecked(form, ID_AUTO_RADIO_A), 0u);
    EXPECT_EQ(IsDlgButtonChecked(form, ID_AUTO_RADIO_B), 1u);
    EXPECT_EQ(g_log.size(), 6u); // one EN_KILLFOCUS, then one BN_CLICKED per click
}

TEST_F(DialogManagerTest, CheckCallsSetTheMarks) {
    Script("");
    HWND form = CreateDialogIndirect(0, &kForm, 0, RecordingProc);
    CheckRadioButton(form, ID_PLAIN_RADIO_A, ID_PLAIN_RADIO_B, ID_PLAIN_RADIO_B);
    EXPECT_EQ(IsDlgButtonChecked(form, ID_PLAIN_RADIO_B), 1u);
    // Choosing A must also clear B, which the previous call set: CheckRadioButton clears the other
    // buttons of the id range before it marks one.
    CheckRadioButton(form, ID_PLAIN_RADIO_A, ID_PLAIN_RADIO_B, ID_PLAIN_RADIO_A);
    EXPECT_EQ(IsDlgButtonChecked(form, ID_PLAIN_RADIO_A), 1u);
    EXPECT_EQ(IsDlgButtonChecked(form, ID_PLAIN_RADIO_B), 0u);
    EXPECT_EQ(IsDlgButtonChecked(form, ID_AUTO_RADIO_A), 0u); // outside the range
    CheckDlgButton(form, ID_PLAIN_CHECK, 1);
    EXPECT_EQ(IsDlgButtonChecked(form, ID_PLAIN_CHECK), 1u);
    CheckDlgButton(form, ID_PLAIN_CHECK, 0);
    EXPECT_EQ(IsDlgButtonChecked(form, ID_PLAIN_CHECK), 0u);
}

TEST_F(DialogManagerTest, InputToADisabledWindowOrControlIsIgnored) {
    Script("click FORM 3\nkey press enter\ntype FORM 11 \"x\"\nclose FORM\nclick FORM 1\n");
    HWND form = CreateDialogIndirect(0, &kForm, 0, RecordingProc);
    EnableWindow(GetDlgItem(form, IDOK), FALSE);
    // The form is disabled only after it was created with its focus set, and before the loop plays
    // the script. Even the close request is dropped, or the log would hold "FORM 2 0".
    EnableWindow(form, FALSE);
    RunMessageLoop();
    EXPECT_TRUE(g_log.empty());
    // The buffer starts with other text, so an empty result proves both that the call wrote to it
    // and that the typed "x" never reached the edit.
    char text[8] = "unset";
    GetDlgItemText(form, ID_CITY, text, sizeof text);
    EXPECT_STREQ(text, "");
}

// Enter finds a default button here but cannot choose it, and does not fall back to sending id 1
// as it does in a dialog without a default button.
TEST_F(DialogManagerTest, EnterOnADisabledDefaultButtonDoesNothing) {
    Script("key press enter\n");
    HWND form = CreateDialogIndirect(0, &kForm, 0, RecordingProc);
    EnableWindow(GetDlgItem(form, IDOK), FALSE);
    RunMessageLoop();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(DialogManagerTest, ListBoxSelectionNotifiesWhenTheListAsksForIt) {
    // The numbers after the control id are item indexes. The last line names none and so clears
    // the multiple selection, which counts as a change and notifies again; item 0 is then
    // unselected.
    Script("select FORM 50 1\nselect FORM 51 0 2\nselect FORM 51\n");
    HWND form = CreateDialogIndirect(0, &kForm, 0, RecordingProc);
    for (const char* item : {"b", "a", "c"}) {
        SendDlgItemMessage(form, ID_SINGLE, LB_ADDSTRING, 0, PointerParam(item));
        SendDlgItemMessage(form, ID_MULTI, LB_ADDSTRING, 0, PointerParam(item));
    }
    RunMessageLoop();
    std::string change = std::to_string(LBN_SELCHANGE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"FORM 10 " + kKill, "FORM 50 " + change,
                                               "FORM 51 " + change, "FORM 51 " + change}));
    EXPECT_EQ(SendDlgItemMessage(form, ID_SINGLE, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessage(form, ID_MULTI, LB_GETSEL, 0, 0), 0);
}

TEST_F(DialogManagerTest, CloseWithoutAHandlerIsCancel) {
    // RecordingProc returns FALSE for WM_CLOSE, so the default handling turns it into the command
    // IDCANCEL, which is 2.
    Run("close FORM\n");
    EXPECT_EQ(g_log, (std::vector<std::string>{"FORM 2 0"}));
}

} // namespace
