// Hotkey names as the string table and the one-character keys give them.
#include "tests/config/config_fixture.h"

namespace {

struct NameCase {
    uint16_t key;
    uint16_t modifiers;
    const char* name;
};

// Modifiers appear in the fixed order Alt, Ctl, Shift, whatever order the flags are written in. A
// key without a name gives "None" and drops its modifiers, while a key whose string is empty keeps
// them with the trailing space: 108 with Shift and Alt gives "Alt Shift ". Function keys count up
// from 112, so 116 is F5.
const NameCase NAME_CASES[] = {
    {116, MOD_CTRL, "Ctl F5"},
    {65, MOD_CTRL | MOD_SHIFT, "Ctl Shift A"},
    {55, MOD_ALT, "Alt 7"},
    {39, MOD_ALT | MOD_SHIFT | MOD_CTRL, "Alt Ctl Shift Right Arrow"},
    {0, 0, "None"},
    {0, MOD_ALT | MOD_CTRL, "None"},
    {58, MOD_SHIFT, "None"},
    {64, 0, "None"},
    {91, 0, "None"},
    {95, MOD_CTRL, "None"},
    {145, MOD_ALT, "None"},
    {1000, 0, "None"},
    {47, 0, "Num 0"},
    {96, 0, "Num 0"},
    {97, 0, "Num 1"},
    {105, MOD_SHIFT, "Shift Num 9"},
    {106, 0, "Num *"},
    {107, 0, "Num +"},
    {108, 0, ""},
    {108, MOD_SHIFT | MOD_ALT, "Alt Shift "},
    {109, 0, "Num -"},
    {110, 0, "Num ."},
    {111, 0, "Num /"},
    {112, 0, "F1"},
    {127, 0, "F16"},
    {128, 0, ""},
    {136, MOD_CTRL, "Ctl "},
    {137, 0, ""}, // its string id lies beyond the table
    {144, 0, ""},
    {3, 0, "Break"},
    {8, 0, "BackSpace"},
    {9, 0, "Tab"},
    {12, 0, "Clear"},
    {13, 0, "Return"},
    {27, 0, "ESC"},
    {32, 0, "Space Bar"},
    {33, 0, "Page Up"},
    {34, 0, "Page Down"},
    {35, 0, "End"},
    {36, 0, "Home"},
    {37, 0, "Left Arrow"},
    {38, 0, "Up Arrow"},
    {40, 0, "Down Arrow"},
    {45, 0, "Insert"},
    {46, 0, "Delete"},
    {1, 0, ""},
    {16, MOD_SHIFT, "Shift "},
    {48, 0, "0"},
    {57, 0, "9"},
    {90, 0, "Z"},
    {65, 8, "A"}, // bits other than the three modifiers mean nothing
};

TEST_F(ConfigTest, FormatHotkeyNameNamesEveryKindOfKey) {
    BUTIN(0, 0);
    for (const NameCase& c : NAME_CASES) {
        char text[48];
        // The old text makes a call that leaves the buffer alone fail, above all in the rows that
        // expect an empty name.
        lstrcpy(text, "stale");
        // The result is 1 even for "None" and for empty names, so it does not tell whether the key
        // has a name.
        EXPECT_EQ(FormatHotkeyName(text, c.key, c.modifiers, instance_), 1);
        EXPECT_STREQ(text, c.name) << "key " << c.key << " modifiers " << c.modifiers;
    }
}

// Only the listed ids hold a text; the others up to 623 are empty, and none exist beyond.
TEST_F(ConfigTest, KeyNameStringTableHoldsOnlyTheListedTexts) {
    int withText = 0;
    for (UINT id = 528; id <= 623; ++id) {
        char text[80] = "";
        if (LoadString(instance_, id, text, sizeof text) > 0) {
            ++withText;
        }
    }
    EXPECT_EQ(withText, 48);
    char text[80] = "";
    // These ids match rows of the case table at a distance of 487: key 108 gives the empty 595,
    // key 137 gives 624 just past the end, and key 127 gives 614, "F16".
    EXPECT_EQ(LoadString(instance_, 595, text, sizeof text), 0);
    EXPECT_EQ(LoadString(instance_, 624, text, sizeof text), 0);
    EXPECT_GT(LoadString(instance_, 614, text, sizeof text), 0);
    EXPECT_STREQ(text, "F16");
}

} // namespace
