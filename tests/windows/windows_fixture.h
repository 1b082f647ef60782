// Small dialogs of the tests' own, and a fixture that gives each test a fresh platform with
// the headless display fed by a script.
#pragma once

#include "platform/headless/headless.h"
#include "platform/user/display.h"
#include "platform/user/reset.h"
#include "platform/win16.h"
#include "tests/support/message_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace windows_test {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// FORM: two edits, a default OK, Cancel, a plain push button, check boxes and radio buttons
// of the plain and the automatic kinds, a scroll bar, and two list boxes.
enum {
    ID_NAME = 10,
    ID_CITY = 11,
    ID_APPLY = 3,
    ID_PLAIN_CHECK = 20,
    ID_AUTO_CHECK = 21,
    ID_PLAIN_RADIO_A = 30,
    ID_PLAIN_RADIO_B = 31,
    ID_AUTO_RADIO_A = 32,
    ID_AUTO_RADIO_B = 33,
    ID_SCROLL = 40,
    ID_SINGLE = 50,
    ID_MULTI = 51,
    ID_LABEL = 60,
};

inline const DialogItemTemplate kFormItems[] = {
    {ID_LABEL, CC_STATIC, "Name", 4, 4, 40, 8, kChild | SS_LEFT},
    {ID_NAME, CC_EDIT, "", 4, 14, 80, 12, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {ID_CITY, CC_EDIT, "", 4, 30, 80, 12, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {IDOK, CC_BUTTON, "OK", 100, 4, 40, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, CC_BUTTON, "Cancel", 100, 20, 40, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {ID_APPLY, CC_BUTTON, "Apply", 100, 36, 40, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {ID_PLAIN_CHECK, CC_BUTTON, "Plain", 4, 50, 40, 10, kChild | BS_CHECKBOX},
    {ID_AUTO_CHECK, CC_BUTTON, "Auto", 4, 62, 40, 10, kChild | BS_AUTOCHECKBOX},
    {ID_PLAIN_RADIO_A, CC_BUTTON, "A", 50, 50, 20, 10, kChild | WS_GROUP | BS_RADIOBUTTON},
    {ID_PLAIN_RADIO_B, CC_BUTTON, "B", 50, 62, 20, 10, kChild | BS_RADIOBUTTON},
    {ID_AUTO_RADIO_A, CC_BUTTON, "X", 74, 50, 20, 10, kChild | WS_GROUP | BS_AUTORADIOBUTTON},
    {ID_AUTO_RADIO_B, CC_BUTTON, "Y", 74, 62, 20, 10, kChild | BS_AUTORADIOBUTTON},
    {ID_SCROLL, CC_SCROLLBAR, "", 150, 4, 10, 30, kChild | SBS_VERT},
    {ID_SINGLE, CC_LISTBOX, "", 4, 80, 60, 40,
     kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT},
    {ID_MULTI, CC_LISTBOX, "", 70, 80, 60, 40,
     kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_MULTIPLESEL},
};

inline const DialogTemplate kForm = {
    "FORM", 0,   "Form",     10,
    10,     170, 130,        kDialogStyle,
    "Helv", 8,   kFormItems, sizeof kFormItems / sizeof kFormItems[0]};

// A second form of the same controls under another name, for nesting.
inline const DialogTemplate kInner = {
    "INNER", 0,   "Inner",    20,
    20,      170, 130,        kDialogStyle,
    "Helv",  8,   kFormItems, sizeof kFormItems / sizeof kFormItems[0]};

// BARE: OK and Cancel only, no default push button.
inline const DialogItemTemplate kBareItems[] = {
    {IDOK, CC_BUTTON, "OK", 4, 4, 40, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {IDCANCEL, CC_BUTTON, "Cancel", 50, 4, 40, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    {ID_NAME, CC_EDIT, "", 4, 20, 80, 12, kChild | WS_BORDER | WS_TABSTOP},
};
inline const DialogTemplate kBare = {
    "BARE", 0,   "Bare",     30,
    30,     100, 40,         kDialogStyle,
    "Helv", 8,   kBareItems, sizeof kBareItems / sizeof kBareItems[0]};

// What the dialog procedures saw, one line a message.
inline std::vector<std::string> g_log;

inline std::string NameOf(HWND dialog) {
    auto view = tolvex::ViewWindow(dialog);
    return view ? view->templateName : "?";
}

inline void Log(const std::string& line) {
    g_log.push_back(line);
}

class WindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tolvex::ResetPlatformForTests();
        g_log.clear();
    }
    void TearDown() override { tolvex::ResetPlatformForTests(); }

    static void Script(const std::string& text) {
        ASSERT_TRUE(tolvex::StartDisplay("headless", tolvex::ScriptFromText(text, "test")));
    }
};

} // namespace windows_test
