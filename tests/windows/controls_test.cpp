// Control texts, list boxes and message boxes.
#include "tests/support/buffer_cuts.h"
#include "windows_fixture.h"

#include <cstring>

using namespace windows_test;

namespace {

// Claims only WM_INITDIALOG as handled and returns 0 for every other message, so the tests see the
// default behaviour of dialogs and controls.
BOOL QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// Each test starts with a new form of its own, made without a modal loop, so the calls in a test
// run straight through and its list boxes hold only what that test added.
class ControlsTest : public WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        Script("");
        form = CreateDialogIndirect(0, &kForm, 0, QuietProc);
    }
    LRESULT List(int id, UINT message, WPARAM wParam, LPARAM lParam) {
        return SendDlgItemMessage(form, id, message, wParam, lParam);
    }
    void Add(int id, const char* text) { List(id, LB_ADDSTRING, 0, PointerParam(text)); }
    // Reads the list back item by item through LB_GETTEXT. The 256 bytes hold the longest text
    // that message copies, 255 characters and the terminator; a longer item would come back cut.
    std::vector<std::string> Items(int id) {
        std::vector<std::string> items;
        char text[256];
        for (int i = 0; i < List(id, LB_GETCOUNT, 0, 0); ++i) {
            List(id, LB_GETTEXT, i, PointerParam(text));
            items.push_back(text);
        }
        return items;
    }
    HWND form = 0;
};

TEST_F(ControlsTest, GetDlgItemTextCopiesAtMostCountMinusOneCharacters) {
    SetDlgItemText(form, ID_NAME, "abcdef");
    char text[8];
    std::memset(text, 'x', sizeof text);
    // The count includes the terminator: 4 gives "abc" and a null in text[3], so text[4] must keep
    // its fill.
    EXPECT_EQ(GetDlgItemText(form, ID_NAME, text, 4), 3);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(text[4], 'x');
    // A count of 1 leaves room for the terminator alone.
    EXPECT_EQ(GetDlgItemText(form, ID_NAME, text, 1), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(GetDlgItemText(form, ID_NAME, text, sizeof text), 6);
    EXPECT_STREQ(text, "abcdef");
    // An unknown control empties the buffer, which still held "abcdef", so a caller never reads
    // the text of an earlier call.
    EXPECT_EQ(GetDlgItemText(form, 999, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

// A text cut to fit the buffer ends between two characters, never inside one.
TEST_F(ControlsTest, GetDlgItemTextCutsBetweenCharacters) {
    for (const BufferCut& cut : kBufferCuts) {
        SetDlgItemText(form, ID_NAME, cut.text);
        char text[16];
        // The fill makes a write past the count visible: text[cut.size] is the first byte the call
        // must leave alone, so each cut.size has to stay below 16.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(GetDlgItemText(form, ID_NAME, text, cut.size), int(std::strlen(cut.kept)))
            << cut.text << " in " << cut.size;
        EXPECT_STREQ(text, cut.kept) << cut.text << " in " << cut.size;
        EXPECT_EQ(text[cut.size], 'x') << "wrote past the buffer";
    }
}

TEST_F(ControlsTest, WindowTextsOfDialogsAndControls) {
    SetWindowText(form, "Config panel: one");
    EXPECT_EQ(tolvex::ViewWindow(form)->text, "Config panel: one");
    SetWindowText(GetDlgItem(form, ID_LABEL), "Label");
    char text[16];
    EXPECT_EQ(GetWindowText(GetDlgItem(form, ID_LABEL), text, sizeof text), 5);
    EXPECT_STREQ(text, "Label");
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(form, ID_LABEL)), ID_LABEL);
    EXPECT_EQ(GetParent(GetDlgItem(form, ID_LABEL)), form);
    EXPECT_EQ(GetDlgItem(form, 999), 0);
}

TEST_F(ControlsTest, SortedListBoxInsertsWithoutRegardToCase) {
    for (const char* item : {"delta", "Bravo", "alpha", "Charlie", "bravo", "ALPHA"})
        Add(ID_SINGLE, item);
    // Texts that differ only in case keep their order of insertion: "bravo" came after "Bravo",
    // and "ALPHA" after "alpha".
    EXPECT_EQ(Items(ID_SINGLE),
              (std::vector<std::string>{"alpha", "ALPHA", "Bravo", "bravo", "Charlie", "delta"}));
    // LB_ADDSTRING returns the index where the item landed: "beta" sorts after "alpha" and "ALPHA"
    // and before "Bravo", so 2.
    EXPECT_EQ(List(ID_SINGLE, LB_ADDSTRING, 0, PointerParam("beta")), 2);
    // An unsorted list keeps the order of insertion.
    for (const char* item : {"b", "a", "c"})
        Add(ID_MULTI, item);
    EXPECT_EQ(Items(ID_MULTI), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(ControlsTest, SingleSelectionListBoxHoldsOneSelection) {
    for (const char* item : {"a", "b", "c"})
        Add(ID_SINGLE, item);
    EXPECT_EQ(List(ID_SINGLE, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(List(ID_SINGLE, LB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(List(ID_SINGLE, LB_SETCURSEL, 2, 0), 2);
    // Selecting item 2 took the selection from item 1.
    EXPECT_EQ(List(ID_SINGLE, LB_GETSEL, 1, 0), 0);
    EXPECT_NE(List(ID_SINGLE, LB_GETSEL, 2, 0), 0);
    EXPECT_EQ(List(ID_SINGLE, LB_GETCURSEL, 0, 0), 2);
    // An index of -1 clears the selection.
    List(ID_SINGLE, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(List(ID_SINGLE, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(List(ID_SINGLE, LB_GETSEL, 7, 0), LB_ERR);
    EXPECT_EQ(List(ID_SINGLE, LB_GETTEXTLEN, 0, 0), 1);
    EXPECT_EQ(List(ID_SINGLE, LB_GETTEXTLEN, 3, 0), LB_ERR);
}

TEST_F(ControlsTest, MultipleSelectionListBoxSelectsEachItemOrAll) {
    for (const char* item : {"a", "b", "c", "d"})
        Add(ID_MULTI, item);
    // LB_SETSEL takes the new state in wParam and the index in lParam, while LB_SETCURSEL takes
    // its index in wParam.
    List(ID_MULTI, LB_SETSEL, 1, 0);
    List(ID_MULTI, LB_SETSEL, 1, 2);
    auto selected = [&] {
        std::string marks;
        for (int i = 0; i < 4; ++i)
            marks += List(ID_MULTI, LB_GETSEL, i, 0) ? '+' : '-';
        return marks;
    };
    EXPECT_EQ(selected(), "+-+-");
    List(ID_MULTI, LB_SETSEL, 0, 0);
    EXPECT_EQ(selected(), "--+-");
    // The index -1 applies the state to all items at once.
    List(ID_MULTI, LB_SETSEL, 1, -1);
    EXPECT_EQ(selected(), "++++");
    List(ID_MULTI, LB_SETSEL, 0, -1);
    EXPECT_EQ(selected(), "----");
    // Four items have the indices 0 to 3, so 4 is the first one refused.
    EXPECT_EQ(List(ID_MULTI, LB_SETSEL, 1, 4), LB_ERR);
    List(ID_MULTI, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(List(ID_MULTI, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ControlsTest, ListItemTextsLongerThanABufferAreCutAt255) {
    std::string longItem(300, 'x');
    Add(ID_MULTI, longItem.c_str());
    // With 320 bytes, even an uncut copy of the 300 characters would fit, so a missing limit fails
    // the checks below instead of overrunning the array.
    char text[256 + 64];
    std::memset(text, 'y', sizeof text);
    EXPECT_EQ(List(ID_MULTI, LB_GETTEXT, 0, PointerParam(text)), 255);
    EXPECT_EQ(std::strlen(text), 255u);
    // The terminator is in text[255], so this is the first byte past a 256-byte buffer.
    EXPECT_EQ(text[256], 'y');
    // The item itself is stored whole: only the copy is cut, and the length reported can exceed
    // what LB_GETTEXT delivers.
    EXPECT_EQ(List(ID_MULTI, LB_GETTEXTLEN, 0, 0), 300);
}

TEST_F(ControlsTest, InvalidateRectTellsTheDisplay) {
    HWND list = GetDlgItem(form, ID_MULTI);
    // Compared with a count taken here, since filling the form may already have caused changes.
    int before = tolvex::HeadlessChanges(list);
    EXPECT_TRUE(InvalidateRect(list, nullptr, TRUE));
    EXPECT_EQ(tolvex::HeadlessChanges(list), before + 1);
    EXPECT_FALSE(InvalidateRect(0x7777, nullptr, TRUE));
}

TEST_F(ControlsTest, PointerParametersRoundTrip) {
    char a[4] = "", b[4] = "";
    LPARAM pa = PointerParam(a);
    EXPECT_EQ(ParamPointer(pa), a);
    // Asking again for the same pointer gives the same parameter.
    EXPECT_EQ(PointerParam(a), pa);
    EXPECT_EQ(ParamPointer(PointerParam(b)), b);
    EXPECT_EQ(PointerParam(nullptr), 0);
    EXPECT_EQ(ParamPointer(0), nullptr);
    // A number that PointerParam never gave out yields null, not an address made from it.
    EXPECT_EQ(ParamPointer(123456789), nullptr);
}

TEST_F(ControlsTest, MessageBeepIsRecordedByTheDisplay) {
    MessageBeep(1);
    MessageBeep(0);
    EXPECT_EQ(tolvex::HeadlessBeeps(), (std::vector<UINT>{1, 0}));
}

TEST_F(WindowsTest, MessageBoxIsAModalWindowNamedMsgbox) {
    // The script has to be set before the first MessageBox, which returns only once its box is
    // closed. The click on button 1 ends the first box, and the remaining lines wait for the
    // second.
    Script("expect MSGBOX title \"Alert\"\n"
           "expect MSGBOX 65535 \"Tolvex.ini Doesn't Exist, Ready To Create\"\n"
           "expect MSGBOX 1 \"OK\"\n"
           "click MSGBOX 1\n"
           "expect-open FORM\n" // runs inside the second box, which is open
           "expect-open MSGBOX\n"
           "close MSGBOX\n");
    HWND owner = CreateDialogIndirect(0, &kForm, 0, QuietProc);
    EXPECT_EQ(MessageBox(owner, "Tolvex.ini Doesn't Exist, Ready To Create", "Alert",
                         MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    // A modal box disables its owner while it is open; the owner must be usable again afterwards.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(tolvex::FindOpenWindow("MSGBOX"), 0);
    // Without an owner, and closed from its system menu.
    EXPECT_EQ(MessageBox(0, "second", "Alert", MB_OK), IDOK);
}

TEST_F(WindowsTest, EnterChoosesOkInAMessageBoxAndEscapeDoesNot) {
    // The return value alone could not tell which key closed the box, so the script checks between
    // the two keys that it is still open after Escape.
    Script("key press esc\nexpect-open MSGBOX\nkey press enter\n");
    EXPECT_EQ(MessageBox(0, "text", "Alert", MB_OK), IDOK);
}

} // namespace
