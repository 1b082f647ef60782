// The automation script: its words, its commands, dump, and every way it fails.
#include "platform/headless/headless.h"
#include "platform/headless/script.h"
#include "tests/support/file_bytes.h"
#include "tests/support/message_loop.h"
#include "windows_fixture.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace windows_test;
using ::testing::ExitedWithCode;

namespace {

BOOL QuietProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The high word of lParam holds the notification code. Edits report the loss of focus whenever
    // a script moves on to another control; leaving that out keeps the log to the commands a test
    // asks about.
    if (message == WM_COMMAND && HIWORD(lParam) != EN_KILLFOCUS)
        Log(NameOf(dialog) + " " + std::to_string(wParam));
    // Cancel alone closes the dialog. After OK or Apply it stays open, which the tests that look
    // at the form afterwards rely on.
    if (message == WM_COMMAND && wParam == IDCANCEL)
        EndDialog(dialog, 0);
    return message == WM_INITDIALOG || message == WM_COMMAND;
}

class ScriptTest : public WindowsTest {
  protected:
    // Runs the script over an open FORM, as a host's loop would.
    static void RunOverForm(const std::string& script) {
        // Starting the display runs none of the script yet; its lines are carried out in
        // RunMessageLoop. The items added in between are therefore in place when the first line
        // runs: alpha is 0, beta 1, gamma 2.
        Script(script);
        HWND form = CreateDialogIndirect(0, &kForm, 0, QuietProc);
        for (const char* item : {"alpha", "beta", "gamma"})
            SendDlgItemMessage(form, ID_MULTI, LB_ADDSTRING, 0, PointerParam(item));
        RunMessageLoop();
    }
};

TEST(ScriptWords, QuotingEscapesAndComments) {
    std::vector<tolvex::ScriptWord> words;
    std::string error;
    // Once C++ has read the literal, the tab after FORM is a real one that separates words, while
    // \t, \n and \r inside the quotes are still escapes for the splitter. The # within the quotes
    // is text; the one after them starts the comment.
    ASSERT_TRUE(tolvex::SplitScriptLine(
        "type  FORM\t10 \"a \\\"b\\\" \\\\ \\t#x\\n\\r\" # a comment", &words, &error));
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0].text, "type");
    EXPECT_EQ(words[2].text, "10");
    EXPECT_FALSE(words[2].quoted);
    EXPECT_EQ(words[3].text, "a \"b\" \\ \t#x\n\r");
    EXPECT_TRUE(words[3].quoted);
    // A line with nothing but a comment succeeds and empties the words left from the call before.
    ASSERT_TRUE(tolvex::SplitScriptLine("   # only a comment", &words, &error));
    EXPECT_TRUE(words.empty());
    ASSERT_TRUE(tolvex::SplitScriptLine("expect X 1 \"\"", &words, &error));
    EXPECT_EQ(words.back().text, "");
    // The flag tells an empty quoted text, which is a word of its own, from no word at all.
    EXPECT_TRUE(words.back().quoted);
    // In turn: no closing quote, an unknown escape, text right after a closing quote, a quote
    // inside a bare word, and a backslash with nothing after it.
    for (const char* bad : {"type X 1 \"open", "type X 1 \"bad \\q\"", "type X 1 \"a\"b",
                            "type X 1 a\"b\"", "type X 1 \"ends in \\"}) {
        EXPECT_FALSE(tolvex::SplitScriptLine(bad, &words, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // Quoting is the reverse of splitting: quotes, backslashes and newlines come out as escapes,
    // so the result fits on one script line.
    EXPECT_EQ(tolvex::QuoteScriptText("a \"b\" \\\n"), "\"a \\\"b\\\" \\\\\\n\"");
}

TEST(ScriptWords, KeyNames) {
    struct Case {
        const char* name;
        WORD code;
    };
    // Names ignore case, and 0 means there is no such key. A number is a virtual key code from 1
    // to 255, not a character: "5" is code 5, while the digit key 0 is written "48". Function keys
    // run from f1 to f16 without leading zeros.
    const Case cases[] = {
        {"ctrl", VK_CONTROL},
        {"shift", VK_SHIFT},
        {"alt", VK_MENU},
        {"enter", VK_RETURN},
        {"esc", VK_ESCAPE},
        {"tab", VK_TAB},
        {"space", VK_SPACE},
        {"capslock", VK_CAPITAL},
        {"numlock", VK_NUMLOCK},
        {"f1", VK_F1},
        {"F5", VK_F5},
        {"f16", VK_F16},
        {"a", 'A'},
        {"Z", 'Z'},
        {"48", 48},
        {"5", 5},
        {"255", 255},
        {"f17", 0},
        {"f0", 0},
        {"256", 0},
        {"0", 0},
        {"control", 0},
        {"", 0},
        {"f01", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tolvex::ScriptKeyCode(c.name), c.code) << c.name;
}

TEST_F(ScriptTest, ActionsReachTheDialog) {
    // The select line names one item by text and one by index, which may be mixed. The last line
    // presses Enter while the focus is on check box 21, so it must find the default button, OK.
    RunOverForm("type FORM 11 \"two words\"   # replaces the whole text\n"
                "\n"
                "select FORM 51 \"gamma\" 0\n"
                "expect FORM 11 \"two words\"\n"
                "click FORM 21\n"
                "expect FORM 21 checked\n"
                "expect FORM 20 unchecked\n"
                "expect FORM title \"Form\"\n"
                "expect-open FORM\n"
                "expect-closed INNER\n"
                "key press enter\n");
    HWND form = tolvex::FindOpenWindow("FORM");
    char text[32];
    // The form is still open here, because QuietProc does not end it on OK.
    GetDlgItemText(form, ID_CITY, text, sizeof text);
    EXPECT_STREQ(text, "two words");
    EXPECT_NE(SendDlgItemMessage(form, ID_MULTI, LB_GETSEL, 0, 0), 0);
    // Item 1, beta, was not named and must stay unselected.
    EXPECT_EQ(SendDlgItemMessage(form, ID_MULTI, LB_GETSEL, 1, 0), 0);
    EXPECT_NE(SendDlgItemMessage(form, ID_MULTI, LB_GETSEL, 2, 0), 0);
    // Choosing two items in one select line notifies the dialog once, and typing adds no line.
    // "FORM 1" is the default button pressed by Enter.
    EXPECT_EQ(g_log, (std::vector<std::string>{"FORM 51", "FORM 21", "FORM 1"}));
}

TEST_F(ScriptTest, DumpPrintsTheWindowOneControlALine) {
    // Capturing has to begin before the script runs, because dump writes to standard output while
    // the message loop is running.
    testing::internal::CaptureStdout();
    RunOverForm("type FORM 10 \"say \\\"hi\\\"\"\nselect FORM 51 1\nclick FORM 21\n"
                "dump FORM\n");
    std::string dump = testing::internal::GetCapturedStdout();
    // Controls come in template order, not by id, and texts are escaped as a script would write
    // them. Items carry + when selected and - when not, so index 1 marks beta. The focus is on 21,
    // the control clicked last.
    EXPECT_EQ(dump, "window FORM \"Form\"\n"
                    "  60 static \"Name\"\n"
                    "  10 edit \"say \\\"hi\\\"\"\n"
                    "  11 edit \"\"\n"
                    "  1 default-button \"OK\"\n"
                    "  2 button \"Cancel\"\n"
                    "  3 button \"Apply\"\n"
                    "  20 checkbox \"Plain\" unchecked\n"
                    "  21 checkbox \"Auto\" checked focused\n"
                    "  30 radio \"A\" unchecked\n"
                    "  31 radio \"B\" unchecked\n"
                    "  32 radio \"X\" unchecked\n"
                    "  33 radio \"Y\" unchecked\n"
                    "  40 scrollbar \"\"\n"
                    "  50 listbox \"\" items 0\n"
                    "  51 listbox \"\" items 3 -\"alpha\" +\"beta\" -\"gamma\"\n");
}

TEST_F(ScriptTest, AScriptFromAFileRunsAndNamesItsLines) {
    // The process id keeps test runs that share a temporary directory from writing each other's
    // file.
    std::string path =
        testing::TempDir() + "tolvex-script-test-" + std::to_string(getpid()) + ".txt";
    // As a Windows editor saves it: a byte-order mark and CRLF line ends.
    WriteFileBytes(path, "\xEF\xBB\xBFtype FORM 10 \"from a file\"\r\n"
                         "expect FORM 10 \"from a file\"\r\n");
    // Uses OpenScript instead of the fixture's Script, so messages name the path rather than
    // "test".
    ASSERT_TRUE(tolvex::StartDisplay("headless", tolvex::OpenScript(path)));
    HWND form = CreateDialogIndirect(0, &kForm, 0, QuietProc);
    RunMessageLoop();
    char text[32];
    GetDlgItemText(form, ID_NAME, text, sizeof text);
    EXPECT_STREQ(text, "from a file");
    WriteFileBytes(path, "# line 1\nexpect FORM 10 \"other\"\n");
    // The statement runs in a child process, so its exit and its new display leave this test's own
    // untouched. The child still has the form whose edit holds "from a file".
    EXPECT_EXIT(
        {
            tolvex::StartDisplay("headless", tolvex::OpenScript(path));
            RunMessageLoop();
        },
        ExitedWithCode(1), path + ":2: expect FORM 10: wanted \"other\", found \"from a file\"");
    // Removing the file first makes the next open fail. That ends with status 2, unlike the status
    // 1 of an expectation that was not met.
    std::filesystem::remove(path);
    EXPECT_EXIT(tolvex::OpenScript(path), ExitedWithCode(2), "cannot open the script .*" + path);
}

TEST_F(ScriptTest, AScriptFromStandardInput) {
    // Replacing standard input happens in the child alone. The text is short enough for the pipe
    // to hold before anyone reads, and closing the write end lets the reader see the end of the
    // script. The form is opened by a run with an empty script first. Status 9 marks a pipe that
    // could not be set up, so it cannot pass for the expected 1.
    EXPECT_EXIT(
        {
            int pipeEnds[2];
            if (pipe(pipeEnds) != 0)
                std::_Exit(9);
            const char text[] = "expect FORM 60 \"Name\"\nexpect FORM 60 \"Nom\"\n";
            if (write(pipeEnds[1], text, sizeof text - 1) < 0)
                std::_Exit(9);
            close(pipeEnds[1]);
            dup2(pipeEnds[0], 0);
            RunOverForm(std::string());
            tolvex::StartDisplay("headless", tolvex::OpenScript("-"));
            RunMessageLoop();
            std::_Exit(0);
        },
        ExitedWithCode(1),
        "\\(standard input\\):2: expect FORM 60: wanted \"Nom\", found \"Name\"");
}

TEST_F(ScriptTest, ARunToTheEndWithoutAModalDialogEndsTheInput) {
    RunOverForm("click FORM 3\n");
    MSG msg;
    // The script is used up and no modal dialog is open, so the end of input arrives as WM_QUIT
    // rather than as an error.
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    // The end of the input closes no windows.
    EXPECT_TRUE(tolvex::FindOpenWindow("FORM"));
}

TEST_F(ScriptTest, PostQuitMessageEndsTheLoopAfterThePostedMessages) {
    Script("");
    HWND form = CreateDialogIndirect(0, &kForm, 0, QuietProc);
    // Posted before the quit request, so it must come out of the queue first.
    PostMessage(form, WM_COMMAND, ID_APPLY, 0);
    PostQuitMessage(3);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    // The message is fetched but not dispatched, so QuietProc does not see it.
    EXPECT_EQ(msg.wParam, ID_APPLY);
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    // WM_QUIT carries the exit code given to PostQuitMessage.
    EXPECT_EQ(msg.wParam, 3);
}

// One failing script. Status 1 means an expectation was not met, 2 that a line could not be
// carried out. The message is searched for in what the child writes to standard error, so a
// leading part of the text is enough.
struct Failure {
    const char* script;
    int status;
    const char* message; // a regular expression
};

TEST_F(ScriptTest, EveryFailureEndsWithItsStatusAndNamesTheLine) {
    const Failure failures[] = {
        {"expect FORM 60 \"Nom\"", 1, "test:1: expect FORM 60: wanted \"Nom\", found \"Name\""},
        {"expect FORM 21 checked", 1, "test:1: expect FORM 21: wanted checked, found unchecked"},
        {"click FORM 21\nexpect FORM 21 unchecked", 1,
         "test:2: expect FORM 21: wanted unchecked, found checked"},
        {"expect FORM title \"Other\"", 1,
         "test:1: expect FORM title: wanted \"Other\", found \"Form\""},
        {"expect-open INNER", 1, "test:1: expect open INNER: wanted open, found closed"},
        {"expect-closed FORM", 1, "test:1: expect closed FORM: wanted closed, found open"},
        {"# first\n\nclik FORM 1", 2, "test:3: unknown command \"clik\""},
        {"click NOPE 1", 2, "test:1: no open window NOPE"},
        {"dump NOPE", 2, "test:1: no open window NOPE"},
        {"click FORM 999", 2, "test:1: window FORM has no control 999"},
        {"type FORM 60 \"x\"", 2, "test:1: control 60 of FORM is not an edit"},
        {"scroll FORM 10 up", 2, "test:1: control 10 of FORM is not a scroll bar"},
        {"expect FORM 10 checked", 2,
         "test:1: control 10 of FORM is not a check box or radio button"},
        {"expect FORM 3 unchecked", 2,
         "test:1: control 3 of FORM is not a check box or radio button"},
        {"select FORM 51 \"delta\"", 2, "test:1: list box 51 of FORM has no item \"delta\""},
        {"select FORM 51 3", 2, "test:1: list box 51 of FORM has no item 3"},
        {"select FORM 50 0 1", 2, "test:1: malformed line: list box 50 takes one item"},
        {"click FORM", 2, "test:1: malformed line: usage: click WIN ID"},
        {"click FORM 1 2", 2, "test:1: malformed line: usage: click WIN ID"},
        {"click FORM one", 2, "test:1: malformed line: a control id is a decimal number"},
        {"type FORM 10 \"open", 2, "test:1: malformed line: quoted text without its closing"},
        {"type FORM 10 \"\\q\"", 2, "test:1: malformed line: unknown escape"},
        {"scroll FORM 40 left", 2, "test:1: malformed line: no scroll bar part \"left\""},
        {"key hold a", 2, "test:1: malformed line: key down, key up or key press"},
        {"key press f99", 2, "test:1: malformed line: no key \"f99\""},
        {"\"click\" FORM 1", 2, "test:1: malformed line: a command is a bare word"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.script);
        // Each script gets a child process and a form of its own, so the clicks of one case do not
        // show in the next.
        EXPECT_EXIT(RunOverForm(failure.script), ExitedWithCode(failure.status), failure.message);
    }
}

TEST_F(ScriptTest, AScriptThatEndsInsideAModalDialogNamesIt) {
    // Apply does not close INNER, so the input runs out inside DialogBoxIndirect. With nothing
    // left that could close the dialog, the run ends with status 2 instead of waiting.
    EXPECT_EXIT(
        {
            Script("click INNER 3\n");
            DialogBoxIndirect(0, &kInner, 0, QuietProc);
        },
        ExitedWithCode(2), "the input ended while the modal dialog INNER was open");
    // A message box counts as a modal dialog under the name MSGBOX. The expect-open line itself
    // succeeds, so the exit comes from the end of the input.
    EXPECT_EXIT(
        {
            Script("expect-open MSGBOX\n");
            MessageBox(0, "text", "Alert", MB_OK);
        },
        ExitedWithCode(2), "the input ended while the modal dialog MSGBOX was open");
}

TEST_F(ScriptTest, ExpectAndDumpSeeTheEffectsOfPostedMessages) {
    struct Poster {
        static BOOL Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
            // Posting rather than setting the text here puts the change off until the queue is
            // next served, after the click has returned.
            if (message == WM_COMMAND && wParam == ID_APPLY)
                PostMessage(dialog, WM_USER, 0, 0);
            if (message == WM_USER)
                SetDlgItemText(dialog, ID_LABEL, "posted");
            return message != WM_CLOSE;
        }
    };
    // The second line holds only if the WM_USER posted by the click is handled before it is
    // checked. Otherwise the process would end with status 1 in the middle of the test.
    Script("click FORM 3\nexpect FORM 60 \"posted\"\n");
    CreateDialogIndirect(0, &kForm, 0, Poster::Proc);
    RunMessageLoop();
    char text[16];
    GetDlgItemText(tolvex::FindOpenWindow("FORM"), ID_LABEL, text, sizeof text);
    EXPECT_STREQ(text, "posted");
}

// Types into edit 10 and selects in list 51 of a FORM whose procedure refills the list when
// the edit loses the focus; says "right" when the second listing ended up wholly selected.
[[noreturn]] void RunAndReport(DLGPROC proc) {
    // Each select takes the focus from edit 10, which makes the procedure refill list 51 from the
    // edit's text. The item "new.b" thus exists only after the focus has moved, and the last line
    // selects indexes 1 and 0 among "other.a" and "other.b".
    tolvex::StartDisplay("headless", tolvex::ScriptFromText("type FORM 10 \"new\"\n"
                                                            "select FORM 51 \"new.b\"\n"
                                                            "type FORM 10 \"other\"\n"
                                                            "select FORM 51 1 0\n",
                                                            "test"));
    HWND form = CreateDialogIndirect(0, &kForm, 0, proc);
    // The list starts with an item that no line names, so a lookup made before the refill would
    // not find "new.b" and would end the process.
    SendDlgItemMessage(form, ID_MULTI, LB_ADDSTRING, 0, PointerParam("old"));
    RunMessageLoop();
    // Both items of the second refill, in list order and each marked as selected.
    std::vector<std::pair<std::string, bool>> items{{"other.a", true}, {"other.b", true}};
    // The log must match as well: one notification for each select line, even though the second
    // chooses two items.
    bool right = tolvex::ViewWindow(GetDlgItem(form, ID_MULTI))->items == items &&
                 g_log == std::vector<std::string>{"select", "select"};
    // On a mismatch the dump goes to standard error in place of "right", so the failed match shows
    // the state of the window. The exit status is 0 either way; the text decides.
    std::fputs(right ? "right\n" : tolvex::DumpWindow(form).c_str(), stderr);
    std::_Exit(0);
}

// A click on a list box moves the focus first; an edit that loses it may refill the list
// (as the host's directory edit does), and the click then selects in the new items.
TEST_F(ScriptTest, SelectFindsItsItemsAfterTheFocusHasMoved) {
    struct Refiller {
        static BOOL Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
            // Reacts to the name edit losing the focus, whether the script or anything else moved
            // it.
            if (message == WM_COMMAND && wParam == ID_NAME && HIWORD(lParam) == EN_KILLFOCUS) {
                char text[32];
                GetDlgItemText(dialog, ID_NAME, text, sizeof text);
                // Emptied first, so that the items from the previous text do not remain ahead of
                // the new ones.
                SendDlgItemMessage(dialog, ID_MULTI, LB_RESETCONTENT, 0, 0);
                // With "new" in the edit this adds "new.a" and "new.b". The joined string is a
                // temporary that lives until the SendDlgItemMessage call has returned.
                for (const char* suffix : {".a", ".b"})
                    SendDlgItemMessage(dialog, ID_MULTI, LB_ADDSTRING, 0,
                                       PointerParam((std::string(text) + suffix).c_str()));
            }
            // Refilling must not log anything: the two entries that RunAndReport expects come from
            // the two select lines.
            if (message == WM_COMMAND && wParam == ID_MULTI)
                Log("select");
            return message == WM_INITDIALOG || message == WM_COMMAND;
        }
    };
    // A failed lookup ends the process, so the run is a child of its own.
    EXPECT_EXIT(RunAndReport(Refiller::Proc), ExitedWithCode(0), "^right\n$");
}

} // namespace
