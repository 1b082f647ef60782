// The hook's index of the hotkey table against the matching rules scanned entry by entry:
// any table, count and keystroke give the same winner, and every writer of the table
// keeps the index current.
#include "tests/library/library_fixture.h"

#include "platform/user/message_loop.h"
#include "platform/user/reset.h"

#include <random>

namespace {

constexpr DWORD ALT_HELD = 1u << 29;
constexpr DWORD KEY_RELEASED = 1u << 31;

struct Winner {
    int panel = 0, button = -1;
    bool operator==(const Winner&) const = default;
};

// The rules, entry by entry: the first enabled entry of the key with its modifiers held.
Winner ScanTable(WORD key, bool alt, bool shift, bool ctrl) {
    const int last = g_state.panelCount < 99 ? g_state.panelCount : 99;
    for (int p = 1; p <= last; ++p) {
        for (int b = 0; b < 12; ++b) {
            const HotkeyEntry& e = g_state.HotkeyTable[p][b];
            if (e.enabled && (!(e.modifiers & MOD_ALT) || alt) &&
                (!(e.modifiers & MOD_SHIFT) || shift) && (!(e.modifiers & MOD_CTRL) || ctrl) &&
                e.key == key) {
                return {p, b};
            }
        }
    }
    return {};
}

Winner MatchRelease(WORD key, bool alt) {
    HotkeyMatch match{0, 0xFFFF};
    const DWORD data = KEY_RELEASED | (alt ? ALT_HELD : 0);
    if (!MatchHotkey(key, static_cast<LPARAM>(data), &match)) {
        return {};
    }
    return {match.panel, match.button};
}

void HoldModifiers(bool shift, bool ctrl) {
    tolvex::ResetKeyboardForTests();
    if (shift) {
        tolvex::DeliverKeystroke(VK_SHIFT, true, true);
    }
    if (ctrl) {
        tolvex::DeliverKeystroke(VK_CONTROL, true, true);
    }
}

// Keys that share buckets (0x141 with 'A') and repeat often, so that shadowing is common.
const WORD KEYS[] = {'A', 'B', VK_F5, 0x141, 0x241, 0};

} // namespace

class HotkeyIndexTest : public LibraryTest {};

TEST_F(HotkeyIndexTest, IndexedMatchAgreesWithTheRulesOnRandomTables) {
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round) {
        g_state = LibraryState{};
        g_state.panelCount = uint16_t(random() % 110);
        const int entries = int(random() % 400);
        for (int i = 0; i < entries; ++i) {
            const int row = round % 2 ? int(random() % 100) : int(random() % 5);
            g_state.HotkeyTable[row][random() % 12] = {uint16_t(random() % 4 ? 1 : 0),
                                                       KEYS[random() % 6], uint16_t(random() % 16)};
        }
        IndexHotkeyTable();
        for (int held = 0; held < 8; ++held) {
            const bool alt = held & 1, shift = held & 2, ctrl = held & 4;
            HoldModifiers(shift, ctrl);
            for (WORD key : KEYS) {
                ASSERT_EQ(MatchRelease(key, alt), ScanTable(key, alt, shift, ctrl))
                    << "round " << round << " key " << key << " held " << held;
            }
        }
        HotkeyMatch match;
        EXPECT_FALSE(MatchHotkey('A', static_cast<LPARAM>(ALT_HELD), &match))
            << "a press never fires";
    }
}

// Ctrl+F5 on panel 1 hides Ctrl+Shift+F5 on panel 2 until the fresh panel clears panel 1.
TEST_F(HotkeyIndexTest, FreshPanelLetsTheEntryItHidGoThrough) {
    WriteSettings(SettingsText(2));
    WriteFileBytes(WinPath("tl.tl"), TableFileBytes(2, {{1, 0, 1, VK_F5, MOD_CTRL},
                                                        {2, 3, 1, VK_F5, MOD_CTRL | MOD_SHIFT}}));
    StartBar();
    HoldModifiers(true, true);
    EXPECT_EQ(MatchRelease(VK_F5, false), (Winner{1, 0}));
    WriteFreshPanel(1);
    EXPECT_EQ(MatchRelease(VK_F5, false), (Winner{2, 3}));
}
