// "&Set INI", "&Load INI", "Use Hot Key" and "Program Hot Keys".
#include "tests/config/config_fixture.h"

#include "platform/kernel/profile.h"
#include "tests/support/text_parts.h"

#include <algorithm>
#include <filesystem>

namespace {

// The panel counts from 1 and the button from 0, as in HotkeyTable[3][4], so this is button 5 of
// panel 3.
const size_t ENTRY_PANEL3_BUTTON5 = TableEntryOffset(3, 4);

// Returns the lines between the section's header and the next line that starts with "[", without
// their line ends. A missing section gives an empty list. Blank lines are kept, so they would
// count when a caller takes lines from the end.
std::vector<std::string> SectionLines(const std::string& text, const std::string& section) {
    std::vector<std::string> lines;
    size_t at = text.find("[" + section + "]");
    if (at == std::string::npos) {
        return lines;
    }
    at = text.find('\n', at) + 1;
    while (at < text.size() && text[at] != '[') {
        // A last line without a line break gives npos: substr then takes the rest of the text, and
        // the step below ends the loop.
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Panel 3 whose button 5 has no keys yet, so the keys land in the order they are written.
std::string SettingsWithoutButton5OfPanel3() {
    std::string settings = SettingsText(4);
    for (const char* key : {"button5", "cmd5", "arg5", "sarg5", "bhotkey5", "hotkey5", "modkey5"}) {
        DropKey(settings, "user3", key);
    }
    return settings;
}

TEST_F(ConfigTest, SetIniWritesTheEightKeysInOrderAndTheTableFileInPlace) {
    StartLibrary(SettingsWithoutButton5OfPanel3(), 4);
    // The file is made longer than the table, and the extra bytes are filled with 0xAB. A save
    // that recreated or shortened the file, instead of writing in place, would lose them.
    std::string table = TableFileBytes(4, {}, 7300);
    std::fill(table.begin() + kTableFileSize, table.end(), char(0xAB));
    WriteFileBytes(WinPath("tl.tl"), table);
    g_state.currentPanel = 3;
    // The step on the count bar raises 4 to 5 in memory. The rest fills every field of button 5:
    // label, program, argument, mode 3 and the hotkey switch.
    Script("scroll CUSTOMDLG 138 up\nclick CUSTOMDLG 404\n"
           "type CUSTOMDLG 434 \"ABCDEFGHIJKL\"\ntype CUSTOMDLG 435 \"newprog\"\n"
           "type CUSTOMDLG 436 \"new args\"\nclick CUSTOMDLG 433\nclick CUSTOMDLG 500");
    // "&Set INI" takes the hotkey from these globals, so they are planted after button 5 is chosen
    // and before control 437 is clicked.
    Check([] {
        g_state.hotkeyKey = 116; // as a capture would leave them
        g_state.hotkeyModifiers = MOD_CTRL;
    });
    Script("click CUSTOMDLG 437");
    Check([this] {
        // The caption shows the label as saved, cut to nine characters, while the edit keeps what
        // was typed.
        EXPECT_EQ(ControlText("CUSTOMDLG", 404), "ABCDEFGHI");
        EXPECT_EQ(ControlText("CUSTOMDLG", 434), "ABCDEFGHIJKL");
        const HotkeyEntry& entry = g_state.HotkeyTable[3][4];
        EXPECT_EQ(entry.enabled, 1);
        EXPECT_EQ(entry.key, 116);
        EXPECT_EQ(entry.modifiers, MOD_CTRL);
        std::string bytes = ReadFileBytes(WinPath("tl.tl"));
        ASSERT_EQ(bytes.size(), 7300u);
        // The first word is the panel count. The entry follows as three words: enabled, key and
        // modifiers.
        EXPECT_EQ(WordAt(bytes, 0), 5);
        EXPECT_EQ(WordAt(bytes, ENTRY_PANEL3_BUTTON5), 1);
        EXPECT_EQ(WordAt(bytes, ENTRY_PANEL3_BUTTON5 + 2), 116);
        EXPECT_EQ(WordAt(bytes, ENTRY_PANEL3_BUTTON5 + 4), MOD_CTRL);
        // The table was all zero before, and 1, 116 and MOD_CTRL each fill one byte. Three nonzero
        // bytes therefore mean that no other entry was touched. The table ends at 2 + 100 rows x
        // 12 buttons x 6 bytes = 7202.
        size_t nonZero = 0;
        for (size_t i = 2; i < 7202; ++i) {
            nonZero += bytes[i] != 0;
        }
        EXPECT_EQ(nonZero, 3u);
        EXPECT_EQ(uint8_t(bytes[7202]), 0xAB);
        EXPECT_EQ(uint8_t(bytes[7299]), 0xAB);
    });
    Script("click CUSTOMDLG 2");
    EXPECT_EQ(RunConfigDialog(), 0);
    // The check below reads the file itself, so the cached settings have to reach the disk first.
    FlushAndForgetProfiles();

    std::vector<std::string> lines = SectionLines(ReadFileBytes(WinPath("Tolvex.ini")), "user3");
    // The seven keys were missing before, so they were appended to the section in the order they
    // were written.
    std::vector<std::string> tail(lines.end() - 7, lines.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"button5=ABCDEFGHI", "cmd5=newprog", "arg5=new args",
                                        "sarg5=3", "bhotkey5=1", "hotkey5=116", "modkey5=4"}));
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "5"); // written by "&Set INI", kept after Cancel
    EXPECT_EQ(g_state.HotkeyTable[3][4].key, 116);
}

TEST_F(ConfigTest, EditTextsNeverForgeSettingsLines) {
    StartLibrary(SettingsText(2), 2);
    // Each text holds line breaks followed by what would be a section header or a key. Written as
    // typed, the program text would put a second [butsys] with usenum=50 into the file.
    Script("type CUSTOMDLG 434 \"x\\r\\n[user9]\"\n"
           "type CUSTOMDLG 435 \"calc\\r\\n[butsys]\\r\\nusenum=50\"\n"
           "type CUSTOMDLG 436 \"a\\nbhotkey1=1\\rhotkey1=65\"\n"
           "type CUSTOMDLG 140 \"Name\\r\\n[butsys]\\r\\nusenum=70\"\n"
           "click CUSTOMDLG 437\nclick CUSTOMDLG 1");
    EXPECT_EQ(RunConfigDialog(), 1);
    // The cache could still hold each value as one piece. Forgetting it makes the checks parse the
    // file, where a forged line would show up.
    FlushAndForgetProfiles();
    EXPECT_EQ(tolvex::ProfileSections("Tolvex.ini"),
              (std::vector<std::string>{"butsys", "user1", "user2"}));
    EXPECT_EQ(tolvex::ProfileKeys("Tolvex.ini", "butsys"), std::vector<std::string>{"usenum"});
    // The leading line break counts usenum where it starts a line, so the same word inside a value
    // does not matter.
    EXPECT_EQ(Occurrences(ReadFileBytes(WinPath("Tolvex.ini")), "\nusenum="), 1);
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "2");
    EXPECT_EQ(ReadSetting("user9", "panel"), "<missing>");
    EXPECT_EQ(ReadSetting("user1", "bhotkey1"), "0");
    EXPECT_EQ(ReadSetting("user1", "hotkey1"), "0");
    EXPECT_EQ(g_state.HotkeyTable[1][0].key, 0);
}

// Without a table file the dialog works all the same; only the file writes are lost.
TEST_F(ConfigTest, TableFileThatCannotBeOpenedChangesNothingButTheFileWrites) {
    StartLibrary(SettingsText(2), 2);
    // The file is removed after StartLibrary has loaded the table from it, so the dialog starts
    // with a table in memory but cannot open the file.
    std::filesystem::remove(WinPath("tl.tl"));
    Script("click CUSTOMDLG 500\ntype CUSTOMDLG 435 \"saved\"\nclick CUSTOMDLG 437");
    Check([this] {
        EXPECT_EQ(g_state.configTableFile, HFILE_ERROR);
        EXPECT_EQ(g_state.HotkeyTable[1][0].enabled, 1);
        EXPECT_FALSE(std::filesystem::exists(WinPath("tl.tl")));
    });
    Script("click CUSTOMDLG 1");
    EXPECT_EQ(RunConfigDialog(), 1);
    EXPECT_EQ(ReadSetting("user1", "cmd1"), "saved");
    EXPECT_EQ(ReadSetting("user1", "bhotkey1"), "1");
    // The hotkey switch was saved to the settings file, so it is still on in memory after closing.
    // Neither saving nor closing creates the missing table file.
    EXPECT_EQ(g_state.HotkeyTable[1][0].enabled, 1);
    EXPECT_FALSE(std::filesystem::exists(WinPath("tl.tl")));
    EXPECT_EQ(g_state.hookInstalled, 1);
}

TEST_F(ConfigTest, EmptyProgramIsSavedAsAnEmptyValue) {
    StartLibrary(SettingsText(2), 2);
    // The second text is typed after the save, so "&Load INI" has to replace it with the stored
    // empty value.
    Script("click CUSTOMDLG 402\ntype CUSTOMDLG 435 \"\"\nclick CUSTOMDLG 437\n"
           "type CUSTOMDLG 435 \"unsaved\"\nclick CUSTOMDLG 438");
    Check([] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 435), "");
        // A missing program shows as empty text too. Reading the setting tells the two apart,
        // because a missing key would give "<missing>".
        EXPECT_EQ(ReadSetting("user1", "cmd3"), "");
    });
    Script("click CUSTOMDLG 2");
    EXPECT_EQ(RunConfigDialog(), 0);
}

TEST_F(ConfigTest, LoadIniDropsUnsavedEdits) {
    std::string settings = SettingsText(2);
    PutKeyAtSectionEnd(settings, "user1", "sarg2", "1");
    PutKeyAtSectionEnd(settings, "user1", "bhotkey2", "1");
    PutKeyAtSectionEnd(settings, "user1", "hotkey2", "112");
    StartLibrary(settings, 2);
    // Every field of button 2 is changed away from the file: the texts, the mode from 1 to 2, and
    // the hotkey switch from on to off.
    Script("click CUSTOMDLG 401\ntype CUSTOMDLG 434 \"changed\"\ntype CUSTOMDLG 435 \"other\"\n"
           "type CUSTOMDLG 436 \"more\"\nclick CUSTOMDLG 432\nclick CUSTOMDLG 500");
    Check([] {
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 432), 1u);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 500), 0u);
    });
    // Loading has to restore the globals as well as the controls, because a later save takes its
    // values from them.
    Script("click CUSTOMDLG 438");
    Check([] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 434), "L1.2");
        EXPECT_EQ(ControlText("CUSTOMDLG", 435), "prog1.2");
        EXPECT_EQ(ControlText("CUSTOMDLG", 436), "arg1.2");
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 431), 1u);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 432), 0u);
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 500), 1u);
        EXPECT_EQ(ControlText("CUSTOMDLG", 142), "F1");
        EXPECT_EQ(g_state.argMode, 1);
        EXPECT_EQ(g_state.useHotkey, 1);
    });
    Script("click CUSTOMDLG 1");
    RunConfigDialog();
    // OK does not save the button fields by itself, so the program in the file is still the old
    // one.
    EXPECT_EQ(ReadSetting("user1", "cmd2"), "prog1.2");
}

TEST_F(ConfigTest, UseHotKeyAloneIsLostAtClosing) {
    std::string settings = SettingsText(2);
    PutKeyAtSectionEnd(settings, "user1", "hotkey1", "116");
    PutKeyAtSectionEnd(settings, "user1", "modkey1", "4");
    StartLibrary(settings, 2);
    // The first click switches the entry on in memory at once, the second switches it off, and
    // neither writes bhotkey1.
    Script("click CUSTOMDLG 500");
    Check([] {
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 500), 1u);
        EXPECT_EQ(g_state.useHotkey, 1);
        EXPECT_EQ(g_state.HotkeyTable[1][0].enabled, 1);
    });
    Script("click CUSTOMDLG 500");
    Check([] {
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 500), 0u);
        EXPECT_EQ(g_state.HotkeyTable[1][0].enabled, 0);
    });
    // The switch is left on when OK is clicked. Closing rebuilds the table from the settings file,
    // where bhotkey1 is still 0, so the entry ends up off but keeps its key 116.
    Script("click CUSTOMDLG 500\nclick CUSTOMDLG 1");
    EXPECT_EQ(RunConfigDialog(), 1);
    EXPECT_EQ(ReadSetting("user1", "bhotkey1"), "0");
    EXPECT_EQ(g_state.HotkeyTable[1][0].enabled, 0);
    EXPECT_EQ(g_state.HotkeyTable[1][0].key, 116);
}

// The three hotkey keys are written whether the capture ended with OK or with Cancel.
TEST_F(ConfigTest, ProgramHotKeysWritesTheHotkeyEvenAfterCancel) {
    std::string settings = SettingsText(2);
    PutKeyAtSectionEnd(settings, "user1", "hotkey2", "116");
    PutKeyAtSectionEnd(settings, "user1", "modkey2", "4");
    StartLibrary(settings, 2);
    // The capture opens with the stored "Ctl F5" and shows "Shift A" once that is pressed. Cancel
    // drops the new key, yet leaving the capture still writes the hotkey keys, which saves the
    // switch set by the click on 500.
    Script("click CUSTOMDLG 401\nclick CUSTOMDLG 500\nclick CUSTOMDLG 143\n"
           "expect PROGHOT 205 \"Ctl F5\"\nkey down shift\nkey press a\nkey up shift\n"
           "expect PROGHOT 205 \"Shift A\"\nclick PROGHOT 2");
    Check([] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 142), "Ctl F5");
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 500), 1u);
        EXPECT_EQ(ReadSetting("user1", "bhotkey2"), "1");
        EXPECT_EQ(ReadSetting("user1", "hotkey2"), "116");
        EXPECT_EQ(ReadSetting("user1", "modkey2"), "4");
        EXPECT_EQ(g_state.HotkeyTable[1][1].enabled, 1);
    });
    // The capture hook is gone: Escape reaches the dialog and cancels it.
    Script("key press esc");
    EXPECT_EQ(RunConfigDialog(), 0);
    // Here the switch outlasts the closing, unlike after a click on "Use Hot Key" alone, because
    // bhotkey2 is in the file when the table is rebuilt.
    EXPECT_EQ(ReadSetting("user1", "bhotkey2"), "1");
    EXPECT_EQ(g_state.HotkeyTable[1][1].enabled, 1);
    EXPECT_EQ(g_state.HotkeyTable[1][1].key, 116);
}

TEST_F(ConfigTest, ProgramHotKeysStoresTheCapturedKeyWithoutSwitchingItOn) {
    StartLibrary(SettingsText(2), 2);
    // Both modifiers are held while F9 is pressed and released before OK. The captured combination
    // has to stay after the keys are up.
    Script("click CUSTOMDLG 143\nkey down ctrl\nkey down alt\nkey press f9\nkey up alt\n"
           "key up ctrl\nclick PROGHOT 1");
    Check([] {
        EXPECT_EQ(ControlText("CUSTOMDLG", 142), "Alt Ctl F9");
        EXPECT_EQ(ControlChecked("CUSTOMDLG", 500), 0u);
        // F9 is 112 + 8 = 120. The key goes into the table at once, but the entry stays off
        // because "Use Hot Key" was not clicked.
        EXPECT_EQ(g_state.HotkeyTable[1][0].key, 120);
        EXPECT_EQ(g_state.HotkeyTable[1][0].enabled, 0);
    });
    Script("click CUSTOMDLG 2");
    RunConfigDialog();
    // Cancelling the dialog does not undo the capture. The stored modifier value 5 is Alt (1) plus
    // Ctrl (4).
    EXPECT_EQ(ReadSetting("user1", "bhotkey1"), "0");
    EXPECT_EQ(ReadSetting("user1", "hotkey1"), "120");
    EXPECT_EQ(ReadSetting("user1", "modkey1"), "5");
}

} // namespace
