// The hotkey table file when it is shorter than 7202 bytes, longer, or garbage: the table
// takes what a fitting file holds, a longer file keeps its tail, and anything else brings
// the notice and a file written anew from the settings file.
#include "platform/headless/headless.h"
#include "platform/kernel/profile.h"
#include "platform/user/display.h"
#include "tests/hardening/hardening_support.h"

#include <random>

namespace {

const uint16_t F5 = 116;

class TableFileTest : public HardeningTest {
  protected:
    void SetUp() override {
        HardeningTest::SetUp();
        settings_ = LinuxSettingsText(3, {{1, 0, 1, F5, MOD_CTRL}, {3, 11, 1, 65, MOD_ALT}});
        WriteFileBytes(Win("Tolvex.ini"), settings_);
        StartLibraryHere();
        g_state.panelCount = 3;
    }
    // Loads the table with the script answering any message box.
    void Load(const std::string& script) {
        ASSERT_TRUE(tolvex::StartDisplay("headless", tolvex::ScriptFromText(script, "table")));
        LoadHotkeyTable();
    }
    bool Is(const HotkeyEntry& e, uint16_t enabled, uint16_t key, uint16_t modifiers) {
        return e.enabled == enabled && e.key == key && e.modifiers == modifiers;
    }
    std::string settings_;
};

TEST_F(TableFileTest, ShortFittingFileFillsWhatItHoldsAndKeepsTheRest) {
    std::string file = TableFileBytes(3, {{1, 0, 1, 117, 0}}, 100);
    WriteFileBytes(Win("tl.tl"), file);
    g_state.HotkeyTable[2][0] = {1, 65, MOD_SHIFT}; // beyond the file's end
    Load(""); // a message box would find no input and end the program
    EXPECT_TRUE(Is(g_state.HotkeyTable[1][0], 1, 117, 0));
    EXPECT_TRUE(Is(g_state.HotkeyTable[2][0], 1, 65, MOD_SHIFT));
    EXPECT_EQ(ReadFileBytes(Win("tl.tl")), file);
}

TEST_F(TableFileTest, LongerFileKeepsItsTailThroughARebuild) {
    std::string file = TableFileBytes(3, {{1, 0, 1, 117, 0}}) + std::string(1000, 'T');
    WriteFileBytes(Win("tl.tl"), file);
    Load("");
    EXPECT_TRUE(Is(g_state.HotkeyTable[1][0], 1, 117, 0));
    RebuildHotkeyTable(); // as the configuration dialog does when it closes
    std::string after = ReadFileBytes(Win("tl.tl"));
    ASSERT_EQ(after.size(), file.size());
    EXPECT_EQ(after.substr(7202), std::string(1000, 'T'));
    EXPECT_EQ(after.substr(0, 7202),
              TableFileBytes(3, {{1, 0, 1, F5, MOD_CTRL}, {3, 11, 1, 65, MOD_ALT}}));
}

TEST_F(TableFileTest, GarbageOrTooShortForACountIsWrittenAnewFromTheSettings) {
    std::mt19937 random(7202);
    std::string garbage(5000, '\0');
    for (char& c : garbage) {
        c = char(random());
    }
    garbage[0] = 9; // a count other than 3
    for (const std::string& file : {garbage, std::string("\x03"), std::string()}) {
        WriteFileBytes(Win("tl.tl"), file);
        Load("expect MSGBOX 65535 \"TL.TL File Doesn't Exist, Ready To Create\"\n"
             "click MSGBOX 1\n");
        EXPECT_EQ(ReadFileBytes(Win("tl.tl")),
                  TableFileBytes(3, {{1, 0, 1, F5, MOD_CTRL}, {3, 11, 1, 65, MOD_ALT}}))
            << file.size() << " bytes";
        EXPECT_TRUE(Is(g_state.HotkeyTable[3][11], 1, 65, MOD_ALT));
    }
    EXPECT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), settings_);
}

} // namespace
