// The layout rules on small made-up layouts: what each key gives, and the way back from a
// code to the keys that give it, which bindings by key need.
#include "platform/user/keyboard_layout.h"

#include <gtest/gtest.h>

namespace {

using tolvex::KeyboardLayout;
using tolvex::LayoutKey;

constexpr uint32_t kCyrillicShortI = 0x6ca, kCyrillicYu = 0x6c0, kKeypadHome = 0xff95,
                   kKeypad7 = 0xffb7, kF5 = 0xffc2, kDeadAcute = 0xfe51;

// A Russian group first and a US group second, as "ru,us" has them.
std::vector<LayoutKey> RussianThenUs() {
    return {
        {24, "AD01", {{kCyrillicShortI, kCyrillicShortI - 0x20}, {'q', 'Q'}}},
        {60, "AB09", {{kCyrillicYu, kCyrillicYu + 0x20}, {'.', '>'}}},
        {61, "AB10", {{'.', ','}, {'/', '?'}}},
        {94, "LSGT", {{'/', '|'}}}, // the US group leaves this key out
        {10, "AE01", {{'1', '!'}, {'1', '!'}}},
        {79, "KP7", {{kKeypadHome, kKeypad7}}},
        {71, "FK05", {{kF5}}},
    };
}

TEST(KeyboardLayout, EachKeyGivesTheCodeTheRulesSay) {
    const KeyboardLayout layout(RussianThenUs());
    const std::pair<int, uint16_t> cases[] = {
        {24, 'Q'},  // the Latin letter of the second group
        {60, 0xBE}, // the US group's period
        {61, 0xBF}, // the US group's slash, not the Russian period
        {94, 0xE2}, // its US place
        {10, '1'},  {79, 0x24}, {71, 0x74}, {200, 0},
    };
    for (const auto& [keycode, code] : cases)
        EXPECT_EQ(layout.VirtualKey(keycode, false), code) << keycode;
    EXPECT_EQ(layout.VirtualKey(79, true), 0x67) << "Num 7 while Num Lock is on";
    EXPECT_TRUE(layout.IsKeypadDigit(79));
    EXPECT_FALSE(layout.IsKeypadDigit(24));
}

TEST(KeyboardLayout, KeysOfAnotherScriptTakeTheirUsPlaceUnlessAnotherKeyGivesIt) {
    // Russian alone: every key of the typing block but the digits takes its US place.
    const KeyboardLayout russian({
        {24, "AD01", {{kCyrillicShortI}}},
        {60, "AB09", {{kCyrillicYu}}},
        {61, "AB10", {{'.', ','}}},
    });
    EXPECT_EQ(russian.VirtualKey(24, false), 'Q');
    EXPECT_EQ(russian.VirtualKey(60, false), 0xBE);
    EXPECT_EQ(russian.VirtualKey(61, false), 0xBF);

    // German: the minus key keeps minus, so the sharp s in the US minus place gets nothing;
    // a dead key is no letter and gives no code.
    const KeyboardLayout german({
        {20, "AE11", {{0xdf, '?'}}},
        {61, "AB10", {{'-', '_'}}},
        {34, "AD11", {{0xfc, 0xdc}}},
        {21, "AE12", {{kDeadAcute}}},
        {29, "AD06", {{'z', 'Z'}}},
        {24, "AD01", {{'q', 'Q'}}},
        {38, "AC01", {{'a', 'A'}}},
    });
    EXPECT_EQ(german.VirtualKey(20, false), 0);
    EXPECT_EQ(german.VirtualKey(61, false), 0xBD);
    EXPECT_EQ(german.VirtualKey(34, false), 0xDB);
    EXPECT_EQ(german.VirtualKey(21, false), 0);
    EXPECT_EQ(german.VirtualKey(29, false), 'Z');
}

TEST(KeyboardLayout, CodesLeadBackToTheirKeysAndNames) {
    const KeyboardLayout layout(RussianThenUs());
    EXPECT_EQ(layout.KeycodesOf('Q'), std::vector<int>{24});
    EXPECT_EQ(layout.KeycodesOf(0x24), std::vector<int>{79});
    EXPECT_TRUE(layout.KeycodesOf('Z').empty());
    EXPECT_TRUE(layout.KeycodesOf(0).empty());
    EXPECT_EQ(layout.KeyNameOf(24), "AD01");
    EXPECT_EQ(layout.KeyNameOf(300), "");
}

} // namespace
