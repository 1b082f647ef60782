// The hotkey hook is away while the configuration dialog is open, and comes back with
// the table rebuilt from the settings file when it closes.
#include "tests/config/config_fixture.h"
#include "tests/support/message_loop.h"

#include <cstdlib>

namespace {

std::string TableWithCtrlF5OnPanel2Button3() {
    return TableFileBytes(2, {{2, 2, 1, 116, MOD_CTRL}});
}

TEST_F(ConfigTest, NoHotkeyFiresWhileTheDialogIsOpenAndHandEditsTakeEffectAfter) {
    setenv("TOLVEX_EXEC_LOG", WinPath("exec.log").c_str(), 1);
    std::string settings = SettingsText(2);
    PutKeyAtSectionEnd(settings, "user2", "bhotkey3", "1");
    PutKeyAtSectionEnd(settings, "user2", "hotkey3", "116");
    PutKeyAtSectionEnd(settings, "user2", "modkey3", "4");
    WriteFileBytes(WinPath("Tolvex.ini"), settings);
    WriteFileBytes(WinPath("tl.tl"), TableWithCtrlF5OnPanel2Button3());
    BUTIN(0, 0);

    std::string edited = settings;
    PutKeyAtSectionEnd(edited, "user1", "cmd4", "handmade");
    PutKeyAtSectionEnd(edited, "user1", "bhotkey4", "1");
    PutKeyAtSectionEnd(edited, "user1", "hotkey4", "117");

    Script("key down ctrl\nkey press f5\nkey up ctrl");
    Check([this] {
        EXPECT_EQ(ReadFileBytes(WinPath("exec.log")), "prog2.3 \n");
        EXPECT_EQ(g_state.currentPanel, 2);
    });
    Script("click PANBAR 1537");
    Check([] { EXPECT_EQ(g_state.hookInstalled, 0); });
    Script("key down ctrl\nkey press f5\nkey up ctrl\nkey press f6");
    Check([this, edited] {
        EXPECT_EQ(ReadFileBytes(WinPath("exec.log")), "prog2.3 \n");
        EXPECT_EQ(ControlText("CUSTOMDLG", 129), "2"); // the panel the hotkey made current
        EditByHand(edited);
    });
    Script("click CUSTOMDLG 1\nkey press f6");
    Check([this] {
        EXPECT_EQ(ReadFileBytes(WinPath("exec.log")), "prog2.3 \nhandmade \n");
        EXPECT_EQ(g_state.hookInstalled, 1);
    });
    Script("close PANBAR");
    StartInput();
    HWND bar = DOBUT(0, 0, 0);
    ASSERT_NE(bar, 0);
    RunMessageLoop();
    EXPECT_EQ(ReadFileBytes(WinPath("exec.log")), "prog2.3 \nhandmade \n");
}

} // namespace

namespace {

// The bar that opened the dialog takes no input until it closes: a second dialog would
// put the hotkey hook back while the first is still open, and an arrow would move the
// panel that "&Set INI" writes away from the one shown.
TEST_F(ConfigTest, BarTakesNoInputWhileTheDialogIsOpen) {
    setenv("TOLVEX_EXEC_LOG", WinPath("exec.log").c_str(), 1);
    std::string settings = SettingsText(3);
    PutKeyAtSectionEnd(settings, "user1", "bhotkey1", "1");
    PutKeyAtSectionEnd(settings, "user1", "hotkey1", "117");
    WriteFileBytes(WinPath("Tolvex.ini"), settings);
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(3));
    BUTIN(0, 0);
    Script("click PANBAR 1537\nscroll PANBAR 176 up\nclick PANBAR 1537\nclick PANBAR 1541");
    Check([] {
        EXPECT_EQ(g_state.currentPanel, 1);
        EXPECT_EQ(g_state.hookInstalled, 0);
    });
    Script("type CUSTOMDLG 435 \"saved\"\nclick CUSTOMDLG 437\nclick CUSTOMDLG 2\n"
           "expect-closed CUSTOMDLG\nkey press f6\nclick PANBAR 1540\nclose PANBAR");
    StartInput();
    ASSERT_NE(DOBUT(0, 0, 0), 0);
    RunMessageLoop();
    EXPECT_EQ(ReadSetting("user1", "cmd1"), "saved");
    EXPECT_EQ(ReadSetting("user2", "cmd1"), "prog2.1");
    EXPECT_EQ(ReadFileBytes(WinPath("exec.log")), "saved \nsaved \n");
    EXPECT_EQ(g_state.hookInstalled, 1);
}

} // namespace
