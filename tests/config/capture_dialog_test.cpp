// The capture dialog PROGHOT driven by key events through the platform's hook chain.
#include "tests/config/config_fixture.h"

namespace {

// Scripts and checks are queued first and run while the dialog is open, so a test reads in the
// order of events although RunCapture comes last. The queue must end with a click on control 1 or
// 2, or the dialog stays open.
class CaptureDialogTest : public ConfigTest {
  protected:
    void SetUp() override {
        ConfigTest::SetUp();
        BUTIN(0, 0);
        REMOVEHOTKEYHOOK(); // as the configuration dialog has it while PROGHOT is open
        g_state.hookInstalled = 0;
    }

    // The starting hotkey is put where the dialog also leaves its result. Input has to be started
    // first, because ShowHotkeyDialog returns only once the dialog is closed: 1 for OK, 0 for
    // Cancel.
    int RunCapture(uint16_t key, uint16_t modifiers) {
        g_state.hotkeyKey = key;
        g_state.hotkeyModifiers = modifiers;
        StartInput();
        return ShowHotkeyDialog(0, instance_);
    }

    // The text is read later, inside the check, and only the pointer is kept, so name must still
    // be valid then, as a literal is.
    void ExpectShown(const char* name) {
        Check([name] { EXPECT_EQ(ControlText("PROGHOT", 205), name); });
    }
};

TEST_F(CaptureDialogTest, CapturesOnTheReleaseWithTheModifiersHeld) {
    ExpectShown("Ctl F5");
    // Pressing the keys changes nothing yet; the capture happens when the A key is released.
    Script("key down ctrl\nkey down shift\nkey down a");
    ExpectShown("Ctl F5");
    Script("key up a");
    Check([] {
        EXPECT_EQ(ControlText("PROGHOT", 205), "Ctl Shift A");
        // 65 is the key code of A, and 6 is Ctl and Shift together, one less than the 7 that adds
        // Alt in a later test.
        EXPECT_EQ(g_state.capturedKey, 65);
        EXPECT_EQ(g_state.capturedModifiers, 6);
    });
    Script("key up shift\nkey up ctrl");
    ExpectShown("Ctl Shift A");
    // Caps Lock does not replace the capture, whereas Num Lock is captured in the next test.
    Script("key press capslock");
    Check([] {
        EXPECT_EQ(ControlText("PROGHOT", 205), "Ctl Shift A");
        EXPECT_EQ(g_state.capturedKey, 65);
    });
    Script("click PROGHOT 1");
    EXPECT_EQ(RunCapture(116, MOD_CTRL), 1);
    EXPECT_EQ(g_state.hotkeyKey, 65);
    EXPECT_EQ(g_state.hotkeyModifiers, 6);
    EXPECT_EQ(tolvex::FindOpenWindow("PROGHOT"), 0);
}

// Enter, Escape and Tab are captured like any key; only the mouse ends the dialog.
TEST_F(CaptureDialogTest, EnterEscapeAndTabAreCapturedWithoutClosing) {
    Script("key press enter");
    ExpectShown("Return");
    Script("expect-open PROGHOT\nkey press esc");
    ExpectShown("ESC");
    Script("expect-open PROGHOT\nkey press tab");
    ExpectShown("Tab");
    // 55 is the key code of the digit 7.
    Script("key down alt\nkey press 55\nkey up alt");
    ExpectShown("Alt 7");
    // Num Lock has no name to show, yet it is captured: OK hands back its code, 144.
    Script("key press numlock");
    ExpectShown("");
    Script("click PROGHOT 1");
    EXPECT_EQ(RunCapture(0, 0), 1);
    EXPECT_EQ(g_state.hotkeyKey, 144);
    EXPECT_EQ(g_state.hotkeyModifiers, 0);
}

TEST_F(CaptureDialogTest, CancelLeavesTheEditedHotkey) {
    // Without a key the text is "None", even though RunCapture starts with the Alt modifier set.
    ExpectShown("None");
    Script("key press f7\nkey down shift\nkey press b\nkey up shift");
    ExpectShown("Shift B");
    Script("click PROGHOT 2");
    EXPECT_EQ(RunCapture(0, MOD_ALT), 0);
    // Shift B was captured and shown, but Cancel leaves the values that RunCapture put in.
    EXPECT_EQ(g_state.hotkeyKey, 0);
    EXPECT_EQ(g_state.hotkeyModifiers, MOD_ALT);
    EXPECT_EQ(g_state.useHotkey, 0);
}

TEST_F(CaptureDialogTest, OkWithoutCaptureHandsTheStartingHotkeyBack) {
    g_state.useHotkey = 1;
    ExpectShown("Alt Ctl Shift Right Arrow");
    Script("click PROGHOT 1");
    EXPECT_EQ(RunCapture(39, 7), 1);
    EXPECT_EQ(g_state.hotkeyKey, 39);
    EXPECT_EQ(g_state.hotkeyModifiers, 7);
    EXPECT_EQ(g_state.useHotkey, 1);
}

// The template as the platform shows it.
TEST_F(CaptureDialogTest, TemplateHasItsControlsInOrder) {
    Check([] {
        HWND dialog = tolvex::FindOpenWindow("PROGHOT");
        std::optional<tolvex::WindowView> view = tolvex::ViewWindow(dialog);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->text, " Program Hot Keys ");
        EXPECT_EQ(view->fontName, "Helv");
        EXPECT_EQ(view->style & WS_SYSMENU, 0u);
        std::vector<WORD> ids;
        for (HWND child : view->children) {
            ids.push_back(tolvex::ViewWindow(child)->id);
        }
        EXPECT_EQ(ids, (std::vector<WORD>{100, 1, 205, 2, 139}));
        EXPECT_EQ(ControlText("PROGHOT", 100), "Program Hot Keys ( ALT, CNTRL, SHIFT ) + Key ");
    });
    // The click has no part in the checks; it closes the dialog so that RunCapture can return.
    Script("click PROGHOT 2");
    EXPECT_EQ(RunCapture(116, MOD_CTRL), 0);
}

TEST_F(CaptureDialogTest, CaptureHookInstallsAndRemovesByName) {
    EXPECT_EQ(InstallCaptureHook(instance_), 1);
    EXPECT_NE(g_state.captureHookProc, nullptr);
    EXPECT_EQ(RemoveCaptureHook(), 1);
    // A second removal finds no hook and returns 0, so the result tells whether one was installed.
    EXPECT_EQ(RemoveCaptureHook(), 0);
    EXPECT_EQ(InstallCaptureHook(0), 0);
    EXPECT_EQ(g_state.captureHookProc, nullptr);
}

} // namespace
