// How the table's hotkeys are named to the desktop portal, and how the portal's answer is
// read back: a shortcut's id, its description, the trigger it prefers (in freedesktop.org's
// form for shortcuts, CTRL+ALT+q), and whether the keys a desktop shows for it are the
// hotkey's own.
#pragma once

#include "platform/compositor/enabled_hotkeys.h"

#include <optional>
#include <string>

namespace tolvex::portal {

// "ctrl+alt+q": stable for the combination, so the desktop keeps what the user gave it.
std::string ShortcutId(compositor::Combo combo);
std::optional<compositor::Combo> ComboOfShortcutId(const std::string& id);

// "CTRL+ALT+q", "F9", "SHIFT+Home": modifiers, then the key's own keysym name; empty for
// a key without a name.
std::string PreferredTrigger(compositor::Combo combo);

// "Panel 1, button 3: Editor", the label as the settings file has it (valid UTF-8).
std::string ShortcutDescription(const compositor::EnabledHotkey& hotkey);

// Whether a desktop's text for the keys of a shortcut ("Ctrl+Alt+Q", "Shift+Home",
// "PgUp", "Alt+`") names the combination: modifiers in any order and spelling, the key by
// its keysym name or as desktops show it, the keypad's keys as their twins.
bool ShowsCombo(const std::string& shown, compositor::Combo combo);

} // namespace tolvex::portal
