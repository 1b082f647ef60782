// The hotkeys under keyboard layouts, one table for every display that follows a layout:
// the X11 display (setxkbmap on a real X server) and the compositor's (a virtual keyboard
// with the keymap of the same layout). Each hotkey starts `true NAME` and has no
// modifiers, so it fires whatever modifiers are held; F12 marks the end of a run.
#pragma once

#include <string>
#include <vector>

namespace layout_cases {

// The keys of the typing block by their XKB keycodes, in keycode order: the top row
// (AE01 to AE12), the three letter rows, the key left of 1 (TLDE), the backslash key and
// the key beside the left Shift (LSGT).
extern const std::vector<int> kTypingBlock;
constexpr int kEndKey = 96; // F12

// The modifier keys a case may hold, by name: "ctrl", "alt", "shift".
int ModifierKeycode(const std::string& name);

struct LayoutCase {
    const char* layout;  // as setxkbmap and the XKB rules take it: "ru,us"
    const char* variant; // "" or "dvorak"
    const char* groupNames;
    int group;            // the group active while the keys are pressed
    const char* held;     // modifiers held around the typing block: "ctrl alt", or ""
    const char* expected; // the hotkeys fired by the typing block in keycode order
};

// Letters follow the letters on the keys, digits the digits at any level, punctuation its
// own code; keys of another script give what the key in the same place of the US layout
// gives. No code belongs to two keys, and held modifiers change nothing.
extern const std::vector<LayoutCase> kLayouts;

// The settings file of two panels of these hotkeys, and F12 as "end".
std::string LayoutHotkeySettings();

// "true NAME" lines of the exec log before "true end", as the hotkeys' names joined by
// blanks.
std::string FiredBeforeEnd(const std::string& execLog);

} // namespace layout_cases
