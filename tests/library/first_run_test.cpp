// The first bar on a system without settings: the two notices, then the files, then a
// bar showing a fresh panel 1.
#include "tests/library/library_fixture.h"

#include "platform/user/display.h"
#include "tests/support/text_parts.h"

namespace {

const char SETTINGS_NOTICE[] = "Tolvex.ini Doesn't Exist, Ready To Create";
const char TABLE_NOTICE[] = "TL.TL File Doesn't Exist, Ready To Create";

TEST_F(LibraryTest, FirstRunShowsBothNoticesThenWritesTheFilesAndShowsPanelOne) {
    Script(std::string("expect MSGBOX 65535 \"") + SETTINGS_NOTICE +
           "\"\nexpect MSGBOX title \"Alert\"");
    Check([this] {
        EXPECT_FALSE(FileExists(WinPath("Tolvex.ini"))) << "written before the notice was closed";
        EXPECT_FALSE(FileExists(WinPath("tl.tl")));
    });
    Script(std::string("click MSGBOX 1\nexpect MSGBOX 65535 \"") + TABLE_NOTICE + "\"");
    Check([this] {
        EXPECT_EQ(ReadSetting("butsys", "usenum"), "2");
        EXPECT_FALSE(FileExists(WinPath("tl.tl")));
    });
    Script("click MSGBOX 1\nexpect-closed MSGBOX");
    Check([] {
        EXPECT_EQ(ControlText("PANBAR", 116), "Unprogrammed panel");
        for (int id = 1540; id <= 1551; ++id) {
            EXPECT_EQ(ControlText("PANBAR", id), "Blank") << id;
        }
        EXPECT_EQ(ControlText("PANBAR", 178), "1");
        EXPECT_EQ(ControlText("PANBAR", 115), "GROUP");
    });
    HWND bar = StartBar();
    EXPECT_NE(bar, 0);
    EXPECT_EQ(g_state.barWindow, bar);
    RunInput();

    for (const char* section : {"user1", "user2"}) {
        EXPECT_EQ(ReadSetting(section, "panel"), "Unprogrammed panel");
        for (int n = 1; n <= 12; ++n) {
            const std::string N = std::to_string(n);
            EXPECT_EQ(ReadSetting(section, "button" + N), "Blank");
            EXPECT_EQ(ReadSetting(section, "cmd" + N), "none");
            EXPECT_EQ(ReadSetting(section, "arg" + N), "none");
            for (const char* key : {"sarg", "bhotkey", "hotkey", "modkey"}) {
                EXPECT_EQ(ReadSetting(section, key + N), "0") << section << " " << key << N;
            }
        }
    }
    EXPECT_EQ(ReadSetting("user3", "panel"), "<missing>");
    const std::string table = ReadFileBytes(WinPath("tl.tl"));
    ASSERT_EQ(table.size(), 7202u);
    EXPECT_EQ(WordAt(table, 0), 2);
    EXPECT_EQ(table.find_first_not_of('\0', 2), std::string::npos);
    EXPECT_EQ(g_state.panelCount, 2);
    EXPECT_EQ(g_state.currentPanel, 1);
}

// "usenum" missing counts as a first run even when panel sections exist: panels 1 and 2
// are written fresh, panel 3 stays as it was.
TEST_F(LibraryTest, MissingPanelCountRewritesPanelsOneAndTwoOnly) {
    std::string settings = SettingsText(3);
    settings = ReplacedOnce(settings, "usenum=3\r\n", "");
    WriteSettings(settings);
    Script("click MSGBOX 1\nclick MSGBOX 1");
    StartBar();
    RunInput();
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "2");
    EXPECT_EQ(ReadSetting("user1", "cmd5"), "none");
    EXPECT_EQ(ReadSetting("user2", "panel"), "Unprogrammed panel");
    EXPECT_EQ(ReadSetting("user3", "cmd5"), "prog3.5");
}

// Any mix of letter case of ERROR reads as missing.
TEST_F(LibraryTest, PanelCountStoredAsErrorInAnyCaseIsAFirstRun) {
    WriteSettings("[butsys]\r\nusenum=eRRoR\r\n");
    Script(std::string("expect MSGBOX 65535 \"") + SETTINGS_NOTICE +
           "\"\nclick MSGBOX 1\nclick MSGBOX 1");
    StartBar();
    RunInput();
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "2");
}

// The notices are shown while the bar is being made. Until it has been filled the bar is
// neither seen nor clicked: "Custom Defs" would open the configuration dialog on a
// settings file that does not exist yet, and a button would start a program of no panel.
TEST_F(LibraryTest, TheBarIsNotSeenOrUsedBeforeItIsFilled) {
    auto unusable = [] {
        const std::optional<tolvex::WindowView> bar =
            tolvex::ViewWindow(tolvex::FindOpenWindow("PANBAR"));
        ASSERT_TRUE(bar.has_value());
        EXPECT_FALSE(bar->visible);
        EXPECT_FALSE(bar->enabled);
    };
    Script("expect-open MSGBOX");
    Check(unusable);
    Script("click PANBAR 1537\nclick PANBAR 1540\nscroll PANBAR 176 up\nclose PANBAR\n"
           "expect-closed CUSTOMDLG\nclick MSGBOX 1\nexpect-open MSGBOX");
    Check(unusable);
    Script("click MSGBOX 1\nexpect-closed MSGBOX");
    Check([] {
        const std::optional<tolvex::WindowView> bar =
            tolvex::ViewWindow(tolvex::FindOpenWindow("PANBAR"));
        ASSERT_TRUE(bar.has_value());
        EXPECT_TRUE(bar->visible);
        EXPECT_TRUE(bar->enabled);
        EXPECT_EQ(ControlText("PANBAR", 178), "1");
    });
    StartBar();
    RunInput();
    EXPECT_EQ(ExecLog(), "");
    EXPECT_EQ(BarClosedCount(), 0);
}

} // namespace
