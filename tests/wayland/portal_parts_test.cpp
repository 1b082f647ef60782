// The parts of the portal route that need no portal: the route a session takes, the
// triggers and ids the desktop is asked for, reading back the keys a desktop shows, and
// one launch a press.
#include "platform/hotkey_route/hotkey_route.h"
#include "platform/portal/held_shortcuts.h"
#include "platform/portal/shortcut_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tolvex;
using namespace tolvex::compositor;
using namespace tolvex::portal;

namespace {

TEST(HotkeyRoute, SwayFirstThenThePortalInAWaylandSessionElseX11) {
    struct Case {
        RouteFacts facts;
        HotkeyRoute route;
    };
    const Case cases[] = {
        {{true, true, true}, HotkeyRoute::Sway},    {{true, false, true}, HotkeyRoute::Sway},
        {{false, true, true}, HotkeyRoute::Portal}, {{false, false, true}, HotkeyRoute::X11},
        {{true, true, false}, HotkeyRoute::X11},    {{false, true, false}, HotkeyRoute::X11},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ChooseHotkeyRoute(test.facts), test.route)
            << test.facts.swaySocket << test.facts.waylandSession << test.facts.wanted;
}

// An X11 session stays one where a Wayland socket is named too (a nested compositor).
TEST(HotkeyRoute, TheSessionTypeAndTheWaylandDisplaySayWhatASessionIs) {
    struct Case {
        const char* sessionType; // nullptr: unset
        const char* waylandDisplay;
        bool wayland;
    };
    const Case cases[] = {
        {"wayland", nullptr, true},  {nullptr, "wayland-0", true}, {"tty", "wayland-0", true},
        {"x11", "wayland-0", false}, {"x11", nullptr, false},      {nullptr, nullptr, false},
        {"wayland", "", true},
    };
    for (const Case& test : cases) {
        for (auto [name, value] : {std::pair{"XDG_SESSION_TYPE", test.sessionType},
                                   {"WAYLAND_DISPLAY", test.waylandDisplay}})
            value ? setenv(name, value, 1) : unsetenv(name);
        EXPECT_EQ(CurrentRouteFacts(false).waylandSession, test.wayland)
            << (test.sessionType ? test.sessionType : "unset") << " "
            << (test.waylandDisplay ? test.waylandDisplay : "unset");
    }
    unsetenv("XDG_SESSION_TYPE");
    unsetenv("WAYLAND_DISPLAY");
}

TEST(PortalShortcutTexts, TriggersTakeTheModifiersAndTheKeysOwnName) {
    struct Case {
        Combo combo;
        const char* trigger;
    };
    const Case cases[] = {
        {{0x78, 0}, "F9"},
        {{'Q', kCtrl | kAlt}, "CTRL+ALT+q"},
        {{0x24, kShift}, "SHIFT+Home"},
        {{0x0D, kCtrl | kAlt | kShift}, "CTRL+ALT+SHIFT+Return"},
        {{0x60, 0}, "KP_0"},
        {{'7', kAlt}, "ALT+7"},
        {{0xC0, kCtrl}, "CTRL+grave"},
        {{0x10, kCtrl}, ""}, // Shift is no key of its own
    };
    for (const Case& test : cases)
        EXPECT_EQ(PreferredTrigger(test.combo), test.trigger) << ComboText(test.combo);
}

TEST(PortalShortcutTexts, EveryCombinationComesBackFromItsId) {
    for (unsigned key = 1; key < 256; ++key)
        for (uint16_t modifiers = 0; modifiers <= 7; ++modifiers) {
            Combo combo{uint16_t(key), modifiers};
            if (KeysymNames(combo.key).empty())
                continue;
            EXPECT_EQ(ComboOfShortcutId(ShortcutId(combo)), combo) << ShortcutId(combo);
        }
}

// As KDE Plasma shows keys (Qt's key sequence text), as GNOME writes modifiers, and what
// names other keys.
TEST(PortalShortcutTexts, TheKeysADesktopShowsAreReadBack) {
    struct Case {
        const char* shown;
        Combo combo;
        bool same;
    };
    const Case cases[] = {
        {"Ctrl+Alt+Q", {'Q', kCtrl | kAlt}, true},
        {"Alt+Ctrl+q", {'Q', kCtrl | kAlt}, true},
        {"Control + Alt + Q", {'Q', kCtrl | kAlt}, true},
        {"Strg+Alt+Q", {'Q', kCtrl | kAlt}, true},
        {"F9", {0x78, 0}, true},
        {"Shift+Home", {0x24, kShift}, true},
        {"PgUp", {0x21, 0}, true},
        {"Alt+`", {0xC0, kAlt}, true},
        {"Ctrl+Shift+Enter", {0x0D, kCtrl | kShift}, true},
        {"Del", {0x2E, 0}, true},
        {"+", {0x6B, 0}, true},
        {"Ctrl++", {0x6B, kCtrl}, true},
        {"5", {0x65, 0}, true},
        {"Esc", {0x1B, 0}, true},
        {"Meta+Q", {'Q', kCtrl | kAlt}, false},
        {"Ctrl+Q", {'Q', kCtrl | kAlt}, false},
        {"Ctrl+Alt+Shift+Q", {'Q', kCtrl | kAlt}, false},
        {"Ctrl+Alt+W", {'Q', kCtrl | kAlt}, false},
        {"F10", {0x78, 0}, false},
        {"", {0x78, 0}, false},
        {"Ctrl+", {'Q', kCtrl}, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ShowsCombo(test.shown, test.combo), test.same)
            << "\"" << test.shown << "\" for " << ComboText(test.combo);
}

TEST(PortalHeldShortcuts, APressLaunchesOnceHoweverLongItIsHeld) {
    using namespace std::chrono_literals;
    HeldShortcuts held;
    auto start = HeldShortcuts::Clock::now();
    EXPECT_TRUE(held.Activated("f9", start));
    EXPECT_FALSE(held.Activated("f9", start + 600ms)); // the first repeat
    EXPECT_FALSE(held.Activated("f9", start + 640ms));
    EXPECT_TRUE(held.Activated("ctrl+alt+q", start + 650ms)); // another shortcut meanwhile
    held.Deactivated("f9");
    EXPECT_TRUE(held.Activated("f9", start + 700ms));
    // Once the desktop is known to send Deactivated, a key stays held however long.
    EXPECT_FALSE(held.Activated("f9", start + 5s));
    held.Clear();
    EXPECT_TRUE(held.Activated("f9", start + 6s));
}

// A desktop that never says a key was let go: a pause longer than any key repeat ends
// the press.
TEST(PortalHeldShortcuts, WithoutDeactivatedAPauseEndsAPress) {
    using namespace std::chrono_literals;
    HeldShortcuts held;
    auto start = HeldShortcuts::Clock::now();
    EXPECT_TRUE(held.Activated("f9", start));
    EXPECT_FALSE(held.Activated("f9", start + 900ms));
    EXPECT_FALSE(held.Activated("f9", start + 1800ms));
    EXPECT_TRUE(held.Activated("f9", start + 3500ms));
}

} // namespace
