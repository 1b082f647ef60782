// Dialogs: modal nesting and results, modeless dialogs, posted messages, default handling.
#include "tests/support/message_loop.h"
#include "windows_fixture.h"

using namespace windows_test;

namespace {

// Dialog procedures are plain functions without access to the fixture, so the results of nested
// dialogs are passed through this global. Tests that read it clear it first.
std::vector<int> g_innerResults;

BOOL FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    std::string name = NameOf(dialog);
    switch (message) {
    case WM_INITDIALOG: Log(name + " init"); return TRUE;
    case WM_COMMAND:
        // Focus reports are swallowed before logging, so the logs of these tests show only real
        // commands.
        if (HIWORD(lParam) == EN_KILLFOCUS)
            return TRUE;
        Log(name + " command " + std::to_string(wParam) + " " + std::to_string(HIWORD(lParam)));
        if (wParam == IDOK || wParam == IDCANCEL) {
            // The results 11 and 22 differ from the ids 1 and 2, so a test can tell the value
            // given to EndDialog from the command that caused it.
            EndDialog(dialog, wParam == IDOK ? 11 : 22);
            return TRUE;
        }
        if (wParam == ID_APPLY && name == "FORM") {
            // The nested dialog runs its own loop inside this WM_COMMAND handler, so the next line
            // is reached only after INNER has ended. The name check keeps INNER, which uses the
            // same procedure, from opening another dialog.
            int result = DialogBoxIndirect(0, &kInner, dialog, FormProc);
            Log("inner returned " + std::to_string(result));
            g_innerResults.push_back(result);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY: Log(name + " destroy"); return FALSE;
    default: return FALSE;
    }
}

TEST_F(WindowsTest, NestedDialogBoxesReturnInOrderWithTheirResults) {
    g_innerResults.clear();
    // One script feeds whichever loop is running. The first click on 3 enters INNER's loop, which
    // consumes lines up to "click INNER 1"; the outer loop then continues with "expect-closed
    // INNER". The second round ends INNER with 2, and the last line ends FORM itself.
    Script("click FORM 3\n"
           "expect-open INNER\n"
           "click FORM 1      # the disabled owner ignores the click\n"
           "expect-open FORM\n"
           "click INNER 1\n"
           "expect-closed INNER\n"
           "click FORM 3\n"
           "click INNER 2\n"
           "click FORM 2\n");
    int result = DialogBoxIndirect(0, &kForm, 0, FormProc);
    EXPECT_EQ(result, 22);
    EXPECT_EQ(g_innerResults, (std::vector<int>{11, 22}));
    // "INNER destroy" stands before "inner returned 11": the window is already gone when
    // DialogBoxIndirect gives back its result. No command from the click on the disabled FORM
    // appears.
    std::vector<std::string> expected = {
        "FORM init",         "FORM command 3 0",  "INNER init",        "INNER command 1 0",
        "INNER destroy",     "inner returned 11", "FORM command 3 0",  "INNER init",
        "INNER command 2 0", "INNER destroy",     "inner returned 22", "FORM command 2 0",
        "FORM destroy",
    };
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(tolvex::TopLevelWindows().size(), 0u);
}

TEST_F(WindowsTest, DialogBoxDisablesItsOwnerUntilItEnds) {
    Script("expect-open INNER\nclick INNER 1\n");
    HWND owner = CreateDialogIndirect(0, &kForm, 0, FormProc);
    ASSERT_TRUE(IsWindow(owner));
    struct Probe {
        static BOOL Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
            if (message == WM_INITDIALOG) {
                // The owner's state is read during WM_INITDIALOG, which shows that it is disabled
                // before the new dialog gets its first message, not only once the modal loop
                // starts.
                Log(std::string("owner enabled ") +
                    (IsWindowEnabled(GetParent(dialog)) ? "yes" : "no"));
                return TRUE;
            }
            if (message == WM_COMMAND && wParam == IDOK)
                EndDialog(dialog, 5);
            return message == WM_COMMAND;
        }
    };
    EXPECT_EQ(DialogBoxIndirect(0, &kInner, owner, Probe::Proc), 5);
    // The owner must be usable again by the time the modal call returns.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(g_log.back(), "owner enabled no");
}

TEST_F(WindowsTest, DialogBoxWithoutATemplateReturnsMinusOne) {
    Script("");
    // A modal dialog may legitimately end with 0, so failure is reported as -1. The modeless call
    // returns a window handle, where 0 already means none.
    EXPECT_EQ(DialogBoxIndirect(0, nullptr, 0, FormProc), -1);
    EXPECT_EQ(DialogBox(0, "NOSUCH", 0, FormProc), -1);
    EXPECT_EQ(CreateDialog(0, "NOSUCH", 0, FormProc), 0);
}

TEST_F(WindowsTest, ModelessDialogRunsItsInitialisationInsideCreateDialog) {
    Script("");
    HWND form = CreateDialogIndirect(0, &kForm, 0, FormProc);
    // No loop has run yet, so this entry can only come from inside the creating call.
    EXPECT_EQ(g_log, (std::vector<std::string>{"FORM init"}));
    EXPECT_EQ(tolvex::FindOpenWindow("FORM"), form);
    // WM_INITDIALOG returned TRUE: the focus is on the first tab stop.
    EXPECT_EQ(GetFocus(), GetDlgItem(form, ID_NAME));
    // Called outside a handler on a modeless dialog, EndDialog destroys the window before it
    // returns; the handle is dead on the next line without a loop running.
    EndDialog(form, 0);
    EXPECT_FALSE(IsWindow(form));
    EXPECT_EQ(tolvex::FindOpenWindow("FORM"), 0);
    EXPECT_EQ(g_log.back(), "FORM destroy");
}

TEST_F(WindowsTest, TheNewestWindowOfANameIsMeant) {
    Script("");
    HWND first = CreateDialogIndirect(0, &kForm, 0, FormProc);
    HWND second = CreateDialogIndirect(0, &kForm, 0, FormProc);
    EXPECT_EQ(tolvex::FindOpenWindow("FORM"), second);
    // The lookup ignores case and prefers the newer of two windows with the same name. Destroying
    // the newer one uncovers the older.
    EXPECT_EQ(tolvex::FindOpenWindow("form"), second);
    DestroyWindow(second);
    EXPECT_EQ(tolvex::FindOpenWindow("FORM"), first);
    EXPECT_EQ(tolvex::TopLevelWindows(), (std::vector<HWND>{first}));
}

BOOL PostingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // With no initial focus, the first "focus" line of a script takes it from no edit and
    // therefore logs nothing.
    if (message == WM_INITDIALOG)
        return FALSE; // no focus yet
    if (message == WM_USER + 1) {
        Log("user " + std::to_string(wParam));
        if (wParam == 1) {
            // Posted while 1 is being handled, 3 goes behind 2, which is already waiting. "posted
            // 3" is logged before "user 2" because posting does not call the procedure.
            PostMessage(dialog, WM_USER + 1, 3, 0);
            Log("posted 3");
        }
        return TRUE;
    }
    if (message == WM_COMMAND && wParam == ID_APPLY) {
        PostMessage(dialog, WM_USER + 1, 1, 0);
        PostMessage(dialog, WM_USER + 1, 2, 0);
        Log("posted 1 2");
        return TRUE;
    }
    // Commands other than ID_APPLY are logged with their code; leaving edit 11 gives "command 11
    // 512".
    if (message == WM_COMMAND)
        Log("command " + std::to_string(wParam) + " " + std::to_string(HIWORD(lParam)));
    return FALSE;
}

TEST_F(WindowsTest, PostedMessagesArriveInOrderAfterTheHandlerAndBeforeTheNextInput) {
    // The click on 3 first takes the focus from edit 11 and then posts 1 and 2. The queue is
    // emptied, including the 3 added on the way, before the later focus lines run; leaving edit 10
    // for 11 gives the final "command 10 512".
    Script("focus FORM 11\nclick FORM 3\nfocus FORM 10\nfocus FORM 11\n");
    CreateDialogIndirect(0, &kForm, 0, PostingProc);
    // The focus input makes the edit it leaves report, which shows when the next input ran.
    RunMessageLoop();
    std::vector<std::string> expected = {
        "command 11 512", "posted 1 2", "user 1", "posted 3", "user 2", "user 3", "command 10 512"};
    EXPECT_EQ(g_log, expected);
}

TEST_F(WindowsTest, SendMessageIsSynchronousAndReachesTheProcedure) {
    Script("");
    HWND form = CreateDialogIndirect(0, &kForm, 0, PostingProc);
    // No loop runs here, so both the log entry and the procedure's own result TRUE must come from
    // the direct call.
    EXPECT_EQ(SendMessage(form, WM_USER + 1, 7, 0), TRUE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"user 7"}));
}

// Leaves everything but WM_COMMAND to the default handling.
BOOL DefaultingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // The close is only noted. Falling through to FALSE lets the default handling send IDCANCEL,
    // and the command branch then ends the dialog with 9.
    if (message == WM_CLOSE)
        Log("close");
    if (message == WM_COMMAND) {
        Log("command " + std::to_string(wParam));
        if (wParam == IDCANCEL)
            EndDialog(dialog, 9);
        return TRUE;
    }
    return FALSE;
}

TEST_F(WindowsTest, ResultZeroLetsTheDefaultHandlingHappen) {
    Script("close FORM\n");
    // This dialog is created and destroyed without a loop, so the script line is still waiting
    // when the modal dialog starts and closes that one instead.
    HWND form = CreateDialogIndirect(0, &kForm, 0, FormProc);
    DestroyWindow(form);
    int result = DialogBoxIndirect(0, &kForm, 0, DefaultingProc);
    EXPECT_EQ(result, 9);
    EXPECT_EQ(g_log, (std::vector<std::string>{"FORM init", "FORM destroy", "close", "command 2"}));

    // WM_SETTEXT and WM_GETTEXT left to the default set and read the title.
    g_log.clear();
    Script("");
    HWND other = CreateDialogIndirect(0, &kForm, 0, DefaultingProc);
    SendMessage(other, WM_SETTEXT, 0, PointerParam("New title"));
    char title[32];
    // "New title" has 9 characters; the returned length leaves out the terminating zero. It has
    // nothing to do with the dialog result 9 above.
    EXPECT_EQ(SendMessage(other, WM_GETTEXT, sizeof title, PointerParam(title)), 9);
    EXPECT_STREQ(title, "New title");
    EXPECT_EQ(SendMessage(other, WM_GETTEXTLENGTH, 0, 0), 9);
}

TEST_F(WindowsTest, WindowInitialisationReturningFalseLeavesTheFocusAlone) {
    Script("");
    struct NoFocus {
        static BOOL Proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
    };
    HWND first = CreateDialogIndirect(0, &kForm, 0, FormProc);
    ASSERT_EQ(GetFocus(), GetDlgItem(first, ID_NAME));
    // The second dialog opens while an edit of the first has the focus. Since its procedure
    // returns FALSE, the focus stays in the other window.
    CreateDialogIndirect(0, &kForm, 0, NoFocus::Proc);
    EXPECT_EQ(GetFocus(), GetDlgItem(first, ID_NAME));
}

} // namespace

namespace {

TEST_F(WindowsTest, TheFocusReturnsToTheOwnerWhenAModalDialogEnds) {
    // The click on 3 moves the focus from edit 11 to the Apply button before INNER opens. Enter
    // ends INNER with 11, and the focus goes back to that button, not to edit 11 or the first tab
    // stop.
    Script(
        "focus FORM 11\nclick FORM 3\nexpect-open INNER\ntype INNER 10 \"x\"\nkey press enter\n");
    g_innerResults.clear();
    HWND form = CreateDialogIndirect(0, &kForm, 0, FormProc);
    RunMessageLoop();
    EXPECT_EQ(g_innerResults, (std::vector<int>{11}));
    EXPECT_EQ(GetFocus(), GetDlgItem(form, ID_APPLY));
}

TEST_F(WindowsTest, DestroyingAnOwnerDestroysTheWindowsItOwns) {
    Script("");
    HWND owner = CreateDialogIndirect(0, &kForm, 0, FormProc);
    HWND owned = CreateDialogIndirect(0, &kInner, owner, FormProc);
    HWND other = CreateDialogIndirect(0, &kBare, 0, nullptr);
    EXPECT_EQ(GetParent(owned), owner);
    // The control's handle is fetched while its dialog still exists, so that it can be tested
    // after the destruction.
    HWND control = GetDlgItem(owned, ID_NAME);
    EXPECT_TRUE(DestroyWindow(owner));
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_FALSE(IsWindow(control));
    EXPECT_TRUE(IsWindow(other));
    // The owned window is destroyed before its owner. The unrelated BARE window, created without a
    // procedure, stays open.
    EXPECT_EQ(g_log, (std::vector<std::string>{"FORM init", "INNER init", "INNER destroy",
                                               "FORM destroy"}));
    // The handle is stale by now, and destroying it a second time reports failure.
    EXPECT_FALSE(DestroyWindow(owner));
}

TEST_F(WindowsTest, AModelessDialogEndedFromItsOwnProcedureIsGone) {
    struct Ending {
        static BOOL Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
            if (message == WM_COMMAND && wParam == IDOK) {
                // The owner is read first because the dialog can no longer be asked for it after
                // EndDialog.
                HWND owner = GetParent(dialog);
                EndDialog(dialog, 1);
                // The message to the host proves that the handler went on running after its own
                // window was ended. PostingProc logs it as "user 200" and posts nothing further,
                // since it does that only for 1.
                PostMessage(owner, WM_USER + 1, 200, 0);
                SetDlgItemText(dialog, ID_NAME, "after the end"); // does nothing
                return TRUE;
            }
            return message == WM_INITDIALOG;
        }
    };
    Script("click FORM 1\nexpect-closed FORM\n");
    HWND host = CreateDialogIndirect(0, &kBare, 0, PostingProc);
    HWND form = CreateDialogIndirect(0, &kForm, host, Ending::Proc);
    RunMessageLoop();
    EXPECT_FALSE(IsWindow(form));
    EXPECT_EQ(g_log, (std::vector<std::string>{"user 200"}));
}

} // namespace

namespace {

TEST_F(WindowsTest, InputToTheDisabledOwnerOfAModalDialogIsIgnored) {
    // Everything aimed at FORM is played while INNER is open, one line for each kind of input. Had
    // the first click got through, it would have opened a second INNER and changed the log. Only
    // the last line reaches an enabled window.
    Script("click FORM 3\nclick FORM 21\ntype FORM 11 \"x\"\nscroll FORM 40 up\nclose FORM\n"
           "select FORM 51\nfocus FORM 11\nclick INNER 1\n");
    HWND form = CreateDialogIndirect(0, &kForm, 0, FormProc);
    // This removes "FORM init", so the log covers only the time of the modal call.
    g_log.clear();
    EXPECT_EQ(DialogBoxIndirect(0, &kInner, form, FormProc), 11);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"INNER init", "INNER command 1 0", "INNER destroy"}));
    EXPECT_EQ(IsDlgButtonChecked(form, ID_AUTO_CHECK), 0u);
    char text[8] = "unset";
    EXPECT_EQ(GetDlgItemText(form, ID_CITY, text, sizeof text), 0);
    EXPECT_TRUE(IsWindow(form));
    EXPECT_TRUE(IsWindowEnabled(form));
}

} // namespace

namespace {

// An edit that has the focus when its dialog ends loses it as the dialog goes, and the
// dialog still hears of it: a text kept on EN_KILLFOCUS is not lost to Enter.
BOOL KillFocusLoggingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message != WM_COMMAND)
        return FALSE;
    if (HIWORD(lParam) == EN_KILLFOCUS) {
        char text[16] = "";
        // The edit must still exist and hold its text when the report arrives, even though the
        // dialog is already ending; otherwise the log would lack "typed".
        GetDlgItemText(dialog, wParam, text, sizeof text);
        Log("kill focus " + std::to_string(wParam) + " " + text);
        return TRUE;
    }
    Log("command " + std::to_string(wParam));
    if (wParam == IDOK)
        EndDialog(dialog, 7);
    return TRUE;
}

TEST_F(WindowsTest, AnEditThatHasTheFocusWhenItsDialogEndsReportsIt) {
    Script("type INNER 10 \"typed\"\nkey press enter\n");
    g_log.clear();
    EXPECT_EQ(DialogBoxIndirect(0, &kInner, 0, KillFocusLoggingProc), 7);
    // This marker shows that the focus report came before the modal call returned. It comes after
    // "command 1" because Enter leaves the focus in the edit, which loses it only when EndDialog
    // takes the dialog away.
    Log("returned");
    EXPECT_EQ(g_log, (std::vector<std::string>{"command 1", "kill focus 10 typed", "returned"}));
}

} // namespace
