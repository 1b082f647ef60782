// Loading, BUTIN, BUTOUT and the host contract, kept and broken.
#include "tests/library/library_fixture.h"

#include "platform/user/display.h"

namespace {

TEST_F(LibraryTest, ButinStartsTheLibrary) {
    EXPECT_EQ(g_state.instance, instance_);
    EXPECT_EQ(BUTIN(MakeHost(), 0x1234), instance_);
    EXPECT_EQ(g_state.ownerWindow, host_);
    EXPECT_EQ(g_state.currentPanel, 1);
    EXPECT_EQ(g_state.hookInstalled, 1);
    EXPECT_NE(g_state.hotkeyHookProc, nullptr);
    const struct {
        const char* buffer;
        DWORD size;
    } buffers[] = {{g_state.keyBuffer, 256},
                   {g_state.sectionBuffer, 256},
                   {g_state.valueBuffer, 256},
                   {g_state.dialogLine, 1024},
                   {g_state.commandLine, 1024}};
    for (const auto& b : buffers) {
        ASSERT_NE(b.buffer, nullptr);
        for (DWORD i = 0; i < b.size; ++i) {
            ASSERT_EQ(b.buffer[i], 0);
        }
    }
    EXPECT_EQ(GlobalSize(g_state.dialogLineBlock), 1024u);
    EXPECT_EQ(WEP(0), 1);
    EXPECT_EQ(___EXPORTEDSTUB(), 0);
}

TEST_F(LibraryTest, EveryExportIsFoundByNameAndOrdinal) {
    const char* const names[] = {
        "WEP",        "BUTIN",         "BUTOUT",         "BUTDLGPROC",       "DOBUT",
        "CMDLINEDLG", "SETCUSTOMPROC", "MAKEHOTKEYHOOK", "REMOVEHOTKEYHOOK", "TLHOOK",
        "DIRRUNDLG",  "SETHKDLG",      "GETKHPROC",      "___EXPORTEDSTUB"};
    for (WORD ordinal = 1; ordinal <= 14; ++ordinal) {
        FARPROC byName = GetProcAddress(instance_, names[ordinal - 1]);
        EXPECT_NE(byName, nullptr) << names[ordinal - 1];
        EXPECT_EQ(GetProcAddress(instance_, MAKEINTRESOURCE(ordinal)), byName) << ordinal;
    }
    EXPECT_EQ(GetProcAddress(instance_, "ButDlgProc"), reinterpret_cast<FARPROC>(BUTDLGPROC));
    EXPECT_EQ(GetProcAddress(instance_, "TLHook"), reinterpret_cast<FARPROC>(TLHOOK));
    EXPECT_EQ(GetProcAddress(instance_, "CmdLineDlg"), reinterpret_cast<FARPROC>(CMDLINEDLG));
    size_t fixed = 0;
    for (size_t i = 0; i < EXPORT_COUNT; ++i) {
        fixed += EXPORT_TABLE[i].fixed ? 1 : 0;
    }
    EXPECT_EQ(fixed, 5u);
    EXPECT_STREQ(TOLVEX_MODULE.description, "TOLVEX Library Version 1.0");
}

// Installs a settings file with Ctrl+F5 on panel 2 button 1, and tells whether a
// keystroke still reaches TLHOOK: a match moves currentPanel.
class ContractTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        std::string settings = SettingsText(2);
        PutKeyAtSectionEnd(settings, "user2", "bhotkey1", "1");
        PutKeyAtSectionEnd(settings, "user2", "hotkey1", "116");
        WriteSettings(settings);
        WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2, {{2, 0, 1, VK_F5, 0}}));
    }
};

TEST_F(ContractTest, DobutBeforeButinMakesNoBar) {
    StartInput();
    EXPECT_EQ(DOBUT(MakeHost(), 101, 102), 0);
    EXPECT_EQ(tolvex::FindOpenWindow("PANBAR"), 0);
    EXPECT_EQ(g_state.barWindow, 0);
    BUTIN(host_, 0);
    EXPECT_NE(DOBUT(host_, 101, 102), 0);
}

// A second BUTIN keeps what the first made: the same buffers, one hook, so one BUTOUT
// removes it.
TEST_F(ContractTest, SecondButinKeepsBuffersAndHook) {
    Script("key press f5");
    Check([] {
        EXPECT_EQ(g_state.currentPanel, 2);
        g_state.currentPanel = 1;
        BUTOUT();
    });
    Script("key press f5");
    HWND bar = StartBar();
    ASSERT_NE(bar, 0);
    char* key = g_state.keyBuffer;
    HGLOBAL block = g_state.commandLineBlock;
    EXPECT_EQ(BUTIN(host_, 0), instance_);
    EXPECT_EQ(g_state.keyBuffer, key);
    EXPECT_EQ(g_state.commandLineBlock, block);
    EXPECT_EQ(g_state.barWindow, bar);
    RunInput();
    EXPECT_EQ(g_state.currentPanel, 1) << "a hook outlived BUTOUT";
}

// BUTOUT while a bar is open closes that bar first, so nothing uses the freed buffers.
TEST_F(ContractTest, ButoutWhileABarIsOpen) {
    HWND bar = StartBar();
    ASSERT_NE(bar, 0);
    EXPECT_EQ(BUTOUT(), 0);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(g_state.barWindow, 0);
    EXPECT_EQ(g_state.keyBuffer, nullptr);
    EXPECT_EQ(g_state.commandLineBlock, 0);
    EXPECT_EQ(SendMessage(bar, WM_COMMAND, 1540, 0), 0);
    EXPECT_EQ(BUTOUT(), 0) << "a second BUTOUT does nothing";
    EXPECT_EQ(DOBUT(host_, 101, 102), 0);
    EXPECT_EQ(LaunchButton(bar, 1540), 0);
    EXPECT_EQ(ExecLog(), "");
}

// BUTIN, BUTOUT, BUTIN: new buffers and the hook again.
TEST_F(ContractTest, ButinAfterButoutStartsAgain) {
    Script("key press f5");
    Check([] { EXPECT_EQ(g_state.currentPanel, 2); });
    StartBar();
    BUTOUT();
    BUTIN(host_, 0);
    EXPECT_NE(g_state.keyBuffer, nullptr);
    EXPECT_EQ(g_state.hookInstalled, 1);
    EXPECT_NE(DOBUT(host_, 101, 102), 0);
    RunInput();
    EXPECT_EQ(ExecLog(), "prog2.1 \n");
}

// The library is finished under an open command line dialog (the host's Exit, say):
// the launch is given up and nothing touches the freed buffers.
TEST_F(ContractTest, ButoutDuringALaunchDialog) {
    std::string settings = SettingsText(2);
    PutKeyAtSectionEnd(settings, "user1", "sarg1", "2");
    WriteSettings(settings);
    Script("click PANBAR 1540\ntype CMDLINE 303 \"abc\"\nfocus CMDLINE 2");
    Check([] { BUTOUT(); });
    // One more input, so that the dialog's own loop sees its window gone.
    Script("key press shift\nexpect-closed CMDLINE\nexpect-closed PANBAR");
    StartBar();
    RunInput();
    EXPECT_EQ(ExecLog(), "");
    EXPECT_EQ(g_state.launchInProgress, 0);
}

// The library freed without BUTOUT: its hook and its bar would outlive its code, so the
// exit procedure finishes it first.
TEST_F(ContractTest, FreeLibraryWithoutButout) {
    Script("key press f5");
    HWND bar = StartBar();
    ASSERT_NE(bar, 0);
    FreeLibrary(instance_);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(g_state.keyBuffer, nullptr);
    RunInput();
    EXPECT_EQ(g_state.currentPanel, 1) << "the hook outlived the library";
    EXPECT_EQ(ExecLog(), "");
}

TEST_F(LibraryTest, HookCallsThatAreNotKeystrokesGoOn) {
    WriteSettings(SettingsText(2));
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2, {{1, 0, 1, VK_F5, 0}}));
    StartBar();
    EXPECT_EQ(MAKEHOTKEYHOOK(), 0) << "already installed";
    HotkeyMatch match;
    EXPECT_EQ(MatchHotkey(VK_F5, static_cast<LPARAM>(0xC0000001u), &match), 1);
    EXPECT_EQ(MatchHotkey(VK_F5, 0x00000001, &match), 0) << "a press";
    g_state.hookInstalled = 0;
    EXPECT_EQ(REMOVEHOTKEYHOOK(), 1);
}

} // namespace
