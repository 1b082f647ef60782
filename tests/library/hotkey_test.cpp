// Hotkeys: the table and its file, and the hook that turns a key release into a press of
// a bar button.
#include "tests/library/library_fixture.h"

#include "platform/headless/headless.h"

#include <filesystem>

namespace {

// Keystrokes that reach the hooks installed before TLHOOK, which run after it.
std::vector<std::pair<WPARAM, bool>> g_passedOn;
// Holds the hook that was in place before the recorder, as SetWindowsHook returned it. DefHookProc
// takes its address, so it is a global and not a local.
HOOKPROC g_nextAfterRecorder = nullptr;

LRESULT RecordingHook(int code, WPARAM key, LPARAM data) {
    // Other codes are not keystrokes to act on, so they go down the chain unrecorded.
    if (code == HC_ACTION) {
        // Bit 31 of the keystroke data is set on a release, so true in the pair means a press and
        // false a release.
        g_passedOn.push_back({key, (static_cast<DWORD>(data) & 0x80000000u) == 0});
    }
    return DefHookProc(code, key, data, &g_nextAfterRecorder);
}

class HotkeyTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        g_passedOn.clear();
        // The recorder goes in before a test starts the bar, so the library's hook lies ahead of
        // it in the chain. A keystroke that hook discards is therefore missing from g_passedOn,
        // which is how a test sees the discard.
        g_nextAfterRecorder = SetWindowsHook(WH_KEYBOARD, RecordingHook);
    }
};

// Ctrl+F5 on panel 3, button 2, taken from the settings file (no table file yet).
TEST_F(HotkeyTest, ReleaseWithModifiersHeldPressesTheButtonOfItsPanel) {
    std::string settings = SettingsText(4);
    // Settings count buttons from 1 and the table from 0: bhotkey2 is the switch, hotkey2 the key
    // (116 is VK_F5) and modkey2 the modifiers (4 is ctrl), and together they become
    // HotkeyTable[3][1].
    PutKeyAtSectionEnd(settings, "user3", "bhotkey2", "1");
    PutKeyAtSectionEnd(settings, "user3", "hotkey2", "116");
    PutKeyAtSectionEnd(settings, "user3", "modkey2", "4");
    WriteSettings(settings);
    int changesBefore = 0;
    // Script and Check queue their steps in order and RunInput works through them, so
    // changesBefore, captured by reference, has to live until RunInput returns. The click answers
    // the notice about the absent table file.
    Script("click MSGBOX 1\nexpect PANBAR 178 \"1\"\nkey down ctrl\nkey down f5");
    Check([this, &changesBefore] {
        EXPECT_EQ(ExecLog(), "") << "fired at the press";
        changesBefore = tolvex::HeadlessChanges(GetDlgItem(g_state.barWindow, 116));
    });
    Script("key up f5");
    // The launch moves currentPanel to 3 while the bar goes on showing panel 1. The unchanged
    // count from HeadlessChanges shows that the control was not even redrawn with the same text.
    Check([this, &changesBefore] {
        EXPECT_EQ(ExecLog(), "prog3.2 \n");
        EXPECT_EQ(g_state.currentPanel, 3);
        EXPECT_EQ(g_state.matchedButton, 1);
        EXPECT_EQ(ControlText("PANBAR", 178), "1") << "the bar is not redrawn";
        EXPECT_EQ(ControlText("PANBAR", 116), "Panel 1");
        EXPECT_EQ(tolvex::HeadlessChanges(GetDlgItem(g_state.barWindow, 116)), changesBefore);
    });
    Script("key up ctrl\nkey press f5"); // F5 alone does not fire
    Check([this] { EXPECT_EQ(ExecLog(), "prog3.2 \n"); });
    // One step up gives 4, which is 3 + 1. Counting from the 1 still on display would have given
    // 2.
    Script("scroll PANBAR 176 up"); // an arrow step counts from the new panel
    Check([] { EXPECT_EQ(ControlText("PANBAR", 178), "4"); });
    StartBar();
    RunInput();
    // Seven keystrokes are sent and six could be mistaken for the result: the F5 release with ctrl
    // held is absent between the first F5 press and the ctrl release, while the later F5 without
    // ctrl keeps both its press and its release.
    const std::vector<std::pair<WPARAM, bool>> expected = {
        {VK_CONTROL, true}, {VK_F5, true}, {VK_CONTROL, false}, {VK_F5, true}, {VK_F5, false},
    };
    EXPECT_EQ(g_passedOn, expected) << "only the matching release is discarded";
    EXPECT_EQ(ReadFileBytes(WinPath("tl.tl")), TableFileBytes(4, {{3, 1, 1, 116, 4}}));
}

// One table and the keys pressed against it. An entry lists row, button from 0, switch, key and
// modifiers, while the log counts buttons from 1: {4, 11, ...} starts prog4.12. Where nothing
// fires, the log is empty and the panel stays 1.
struct MatchCase {
    const char* name;
    std::vector<TableEntry> entries;
    const char* keys;
    const char* log;
    int panel; // currentPanel afterwards
};

// The cases assume the count of 5 that the test sets: row 5 is the last that can fire and row 6
// the first above it. In the two order cases the losing entry is listed first, so the position in
// the table decides and not the order of writing.
const MatchCase MATCH_CASES[] = {
    {"ctrl and shift held for a ctrl hotkey",
     {{3, 1, 1, VK_F5, MOD_CTRL}},
     "key down ctrl\nkey down shift\nkey press f5\nkey up shift\nkey up ctrl",
     "prog3.2 \n",
     3},
    {"missing modifier",
     {{3, 1, 1, VK_F5, MOD_CTRL | MOD_SHIFT}},
     "key down ctrl\nkey press f5\nkey up ctrl",
     "",
     1},
    {"switched off", {{3, 1, 0, VK_F5, 0}}, "key press f5", "", 1},
    {"no modifiers fires whatever is held",
     {{2, 0, 1, VK_F5, 0}},
     "key down alt\nkey press f5\nkey up alt",
     "prog2.1 \n",
     2},
    {"alt from the keystroke data",
     {{4, 11, 1, 'A', MOD_ALT}},
     "key press a\nkey down alt\nkey press a\nkey up alt",
     "prog4.12 \n",
     4},
    {"lower panel wins",
     {{4, 0, 1, VK_F5, 0}, {2, 5, 1, VK_F5, 0}},
     "key press f5",
     "prog2.6 \n",
     2},
    {"lower button wins",
     {{2, 9, 1, VK_F5, 0}, {2, 3, 1, VK_F5, 0}},
     "key press f5",
     "prog2.4 \n",
     2},
    {"last panel fires", {{5, 2, 1, VK_F5, 0}}, "key press f5", "prog5.3 \n", 5},
    {"rows above the count and row 0 never fire",
     {{6, 0, 1, VK_F5, 0}, {0, 0, 1, VK_F5, 0}},
     "key press f5",
     "",
     1},
};

TEST_F(HotkeyTest, TheFirstMatchingEntryFires) {
    for (const MatchCase& c : MATCH_CASES) {
        SCOPED_TRACE(c.name);
        Restart();
        // The log is a file in the test's directory and is appended to, so one case's launch would
        // otherwise show up in the next.
        std::filesystem::remove(root_ + "/exec.log");
        // Six panels are described but the count is 5, so for row 6 it is the count that keeps the
        // hotkey from firing.
        std::string settings = SettingsText(6);
        PutKeyAtSectionEnd(settings, "butsys", "usenum", "5");
        WriteSettings(settings);
        // The file records the same count as the settings, so no notice comes up and the scripts
        // of the cases need no click on MSGBOX.
        WriteFileBytes(WinPath("tl.tl"), TableFileBytes(5, c.entries));
        Script(c.keys);
        StartBar();
        RunInput();
        EXPECT_EQ(ExecLog(), c.log);
        EXPECT_EQ(g_state.currentPanel, c.panel);
    }
}

// The bytes another implementation wrote: a fitting count and words with both bytes
// used. The table takes all 100 rows as they are; the file is not touched.
TEST_F(HotkeyTest, ATableFileWrittenElsewhereLoadsUnchanged) {
    // F6 is 0x75. Row 3 has it within the count, but its modifiers word asks for more than a bare
    // F6; row 50 asks for no modifier, so there the count alone decides. The values above 0xFF
    // would expose a load that keeps one byte of a word.
    const std::vector<TableEntry> entries = {
        {0, 0, 1, 0x41, 0},         {1, 0, 1, 0x1270, 0x0304},
        {2, 5, 1, VK_F5, MOD_CTRL}, {3, 11, 0xFFFF, 0x75, 0x0102},
        {50, 7, 1, 0x75, 0},        {99, 11, 0xABCD, 0xEF01, 0x2345},
    };
    const std::string bytes = TableFileBytes(3, entries);
    WriteSettings(SettingsText(3));
    WriteFileBytes(WinPath("tl.tl"), bytes);
    Script("expect-closed MSGBOX\nkey down ctrl\nkey press f5\nkey up ctrl\nkey press f6");
    StartBar();
    for (int row = 0; row < 100; ++row) {
        for (int b = 0; b < 12; ++b) {
            // The file is a count word followed by 100 rows of 12 entries, each of three words:
            // switch, key, modifiers. Row 2, button 5 starts at 2 + 29 * 6 = 176, with its key at
            // 178.
            const size_t at = 2 + (size_t(row) * 12 + b) * 6;
            const HotkeyEntry& e = g_state.HotkeyTable[row][b];
            ASSERT_EQ(e.enabled, WordAt(bytes, at)) << row << "/" << b;
            ASSERT_EQ(e.key, WordAt(bytes, at + 2)) << row << "/" << b;
            ASSERT_EQ(e.modifiers, WordAt(bytes, at + 4)) << row << "/" << b;
        }
    }
    EXPECT_EQ(g_state.storedPanelCount, 3);
    RunInput();
    EXPECT_EQ(ExecLog(), "prog2.6 \n") << "row 50 lies above the count";
    EXPECT_EQ(ReadFileBytes(WinPath("tl.tl")), bytes);
}

// A file that records another count is replaced, with the notice, from the settings.
TEST_F(HotkeyTest, ATableFileOfAnotherCountIsWrittenAnew) {
    std::string settings = SettingsText(3);
    // A switch of "00" ends up as 1, so the switch is not read as a number.
    PutKeyAtSectionEnd(settings, "user2", "bhotkey3", "00");
    PutKeyAtSectionEnd(settings, "user2", "hotkey3", "116");
    PutKeyAtSectionEnd(settings, "user2", "modkey3", "4");
    PutKeyAtSectionEnd(settings, "user1", "bhotkey1", "");
    // The result is 0 and not the number cut to a word, which would be 123456 - 65536 = 57920.
    PutKeyAtSectionEnd(settings, "user1", "hotkey1", "123456");
    // This key has no bhotkey9 beside it, and without a switch the entry stays off.
    PutKeyAtSectionEnd(settings, "user3", "hotkey9", "117");
    WriteSettings(settings);
    // The count of 2 differs from the 3 in the settings. The entry and the trailing bytes are
    // there to be lost: writing over the old file in place would leave it longer than 7202 bytes.
    std::string old = TableFileBytes(2, {{1, 5, 1, 0x76, 0}});
    old += "trailing bytes";
    WriteFileBytes(WinPath("tl.tl"), old);
    // The notice says that the file doesn't exist although one is there: a differing count brings
    // up the same text.
    Script("expect MSGBOX 65535 \"TL.TL File Doesn't Exist, Ready To Create\"\nclick MSGBOX 1");
    StartBar();
    RunInput();
    const std::string table = ReadFileBytes(WinPath("tl.tl"));
    ASSERT_EQ(table.size(), 7202u) << "created anew, nothing of the old file survives";
    EXPECT_EQ(WordAt(table, 0), 3);
    const HotkeyEntry& ctrlF5 = g_state.HotkeyTable[2][2];
    EXPECT_EQ(ctrlF5.enabled, 1);
    EXPECT_EQ(ctrlF5.key, 116);
    EXPECT_EQ(ctrlF5.modifiers, 4);
    EXPECT_EQ(g_state.HotkeyTable[1][0].enabled, 1) << "an empty switch counts as on";
    EXPECT_EQ(g_state.HotkeyTable[1][0].key, 0) << "six characters give key 0";
    EXPECT_EQ(g_state.HotkeyTable[3][8].enabled, 0);
    EXPECT_EQ(g_state.HotkeyTable[1][5].key, 0) << "the old file's entry is gone";
    EXPECT_EQ(WordAt(table, 2 + (2 * 12 + 2) * 6 + 2), 116);
}

// A fitting file that is too short fills what it holds; the rest keeps its contents.
TEST_F(HotkeyTest, AShortFittingFileFillsOnlyWhatItHolds) {
    WriteSettings(SettingsText(2));
    std::string bytes = TableFileBytes(2, {{0, 1, 1, 0x0201, 0}});
    // Eleven bytes remain: the count, the whole entry 0/0, then the switch of entry 0/1 and the
    // low byte of its key. That byte, 0x01, replaces the low half of 0x7777 and gives 0x7701.
    WriteFileBytes(WinPath("tl.tl"), bytes.substr(0, 2 + 6 + 3));
    // BUTIN and DOBUT are called one by one so that the table can be given known values in
    // between; DOBUT is the step that reads the file over them.
    BUTIN(MakeHost(), 0);
    g_state.HotkeyTable[0][1] = {7, 0x7777, 7};
    g_state.HotkeyTable[5][0] = {1, 2, 3};
    StartInput();
    DOBUT(host_, 101, 102);
    EXPECT_EQ(g_state.HotkeyTable[0][1].enabled, 1);
    EXPECT_EQ(g_state.HotkeyTable[0][1].key, 0x7701) << "one byte of the word was in the file";
    EXPECT_EQ(g_state.HotkeyTable[0][1].modifiers, 7);
    EXPECT_EQ(g_state.HotkeyTable[5][0].modifiers, 3);
}

// The configuration dialog's rebuild: in place, never creating the file.
TEST_F(HotkeyTest, RebuildWritesInPlaceAndNeverCreates) {
    std::string settings = SettingsText(2);
    PutKeyAtSectionEnd(settings, "user2", "bhotkey12", "1");
    PutKeyAtSectionEnd(settings, "user2", "hotkey12", "65535");
    WriteSettings(settings);
    // The file fits the count, so the bar starts with an empty table and the entry can only come
    // from the rebuild. The four extra bytes survive a write in place, hence 7202 + 4 = 7206
    // below.
    std::string bytes = TableFileBytes(2) + "tail";
    WriteFileBytes(WinPath("tl.tl"), bytes);
    StartBar();
    RebuildHotkeyTable();
    std::string table = ReadFileBytes(WinPath("tl.tl"));
    ASSERT_EQ(table.size(), 7206u);
    EXPECT_EQ(table.substr(7202), "tail");
    EXPECT_EQ(WordAt(table, 2 + (2 * 12 + 11) * 6 + 2), 0xFFFF);
    std::filesystem::remove(WinPath("tl.tl"));
    // Cleared so that the 0xFFFF found afterwards must come from the second rebuild and not be
    // left from the first.
    g_state.HotkeyTable[2][11] = {};
    RebuildHotkeyTable();
    EXPECT_FALSE(FileExists(WinPath("tl.tl")));
    EXPECT_EQ(g_state.HotkeyTable[2][11].key, 0xFFFF) << "the table is rebuilt all the same";
}

// WriteFreshPanel changes only its own row, and only for panels 1 to 99.
TEST_F(HotkeyTest, FreshPanelClearsItsRowOnlyAndOnlyInRange) {
    WriteSettings(SettingsText(2));
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2));
    StartBar();
    for (int row = 0; row < 100; ++row) {
        for (int b = 0; b < 12; ++b) {
            // Each entry holds its own position, so a cleared or misplaced entry can be told from
            // its neighbours.
            g_state.HotkeyTable[row][b] = {1, uint16_t(row), uint16_t(b)};
        }
    }
    for (int16_t outside : {0, -1, 100, 32767}) {
        WriteFreshPanel(outside);
    }
    EXPECT_EQ(ReadSetting("user0", "panel"), "<missing>");
    EXPECT_EQ(ReadSetting("user100", "panel"), "<missing>");
    // Panel 5 is above the count of 2, yet it is written: the range that matters here is 1 to 99,
    // not the count.
    WriteFreshPanel(5);
    EXPECT_EQ(ReadSetting("user5", "button12"), "Blank");
    for (int row = 0; row < 100; ++row) {
        for (int b = 0; b < 12; ++b) {
            const HotkeyEntry& e = g_state.HotkeyTable[row][b];
            if (row == 5) {
                EXPECT_TRUE(e.enabled == 0 && e.key == 0 && e.modifiers == 0) << b;
            } else {
                ASSERT_TRUE(e.enabled == 1 && e.key == row && e.modifiers == b) << row << b;
            }
        }
    }
}

// The table file lies beside the settings file also when the Windows directory is longer
// than 127 characters; one too long for any path leaves the table in memory only, and
// never puts the file at the root of the current drive.
TEST_F(HotkeyTest, ALongWindowsDirectoryKeepsTheTableFileBesideTheSettings) {
    // Two nested names of 150 characters make the long path, since a single name of 300 would
    // exceed the 255 bytes that Linux file systems commonly allow.
    const std::string longName(150, 'w');
    const std::string fits = root_ + "/" + longName;
    const std::string tooLong = fits + "/" + longName;
    for (const std::string& windir : {fits, tooLong}) {
        // Set ahead of Restart, so that the bar of this pass starts with the new directory.
        setenv("TOLVEX_WINDIR", windir.c_str(), 1);
        Restart();
        std::filesystem::create_directories(windir);
        std::string settings = SettingsText(2);
        PutKeyAtSectionEnd(settings, "user2", "bhotkey1", "1");
        PutKeyAtSectionEnd(settings, "user2", "hotkey1", "116");
        WriteFileBytes(windir + "/Tolvex.ini", settings);
        Script("click MSGBOX 1\nkey press f5");
        StartBar();
        RunInput();
        // The hotkey fires in both passes, so the table in memory is built whether or not its file
        // can be written.
        EXPECT_EQ(ExecLog(), "prog2.1 \n") << windir.size();
        std::filesystem::remove(root_ + "/exec.log");
        EXPECT_FALSE(FileExists(DiskPath("tl.tl"))) << windir.size();
        EXPECT_EQ(FileExists(windir + "/tl.tl"), windir == fits) << windir.size();
    }
    EXPECT_EQ(ReadFileBytes(fits + "/tl.tl"), TableFileBytes(2, {{2, 0, 1, 116, 0}}));
}

// The build covers panels 1 to panelCount, the 99th included; a count of 0 builds
// nothing and is recorded as it is.
TEST_F(HotkeyTest, TheBuildRunsFromPanelOneToTheCount) {
    for (int count : {99, 0}) {
        Restart();
        std::filesystem::remove(WinPath("tl.tl"));
        // Both passes describe 99 panels and differ just in usenum, so an empty table in the
        // second comes from the count and not from absent settings.
        std::string settings = SettingsText(99);
        PutKeyAtSectionEnd(settings, "butsys", "usenum", std::to_string(count));
        PutKeyAtSectionEnd(settings, "user99", "bhotkey12", "1");
        PutKeyAtSectionEnd(settings, "user99", "hotkey12", "117");
        PutKeyAtSectionEnd(settings, "user1", "bhotkey1", "1");
        PutKeyAtSectionEnd(settings, "user1", "hotkey1", "118");
        WriteSettings(settings);
        Script("click MSGBOX 1\nkey press f6");
        StartBar();
        RunInput();
        const std::string table = ReadFileBytes(WinPath("tl.tl"));
        ASSERT_EQ(table.size(), 7202u) << count;
        EXPECT_EQ(WordAt(table, 0), count);
        const bool built = count == 99;
        // Panel 99, button 12 is the last entry: its key is at 2 + 1199 * 6 + 2 = 7198, and its
        // modifiers end the file at 7202. A build that stopped before the count would leave 0
        // here.
        EXPECT_EQ(WordAt(table, 2 + (99 * 12 + 11) * 6 + 2), built ? 117 : 0) << count;
        EXPECT_EQ(WordAt(table, 2 + 12 * 6 + 2), built ? 118 : 0) << count;
        EXPECT_EQ(ExecLog(), built ? "prog99.12 \n" : "") << count;
        // Without this the second pass, which expects an empty log, would read the launch of the
        // first.
        std::filesystem::remove(root_ + "/exec.log");
    }
}

} // namespace
