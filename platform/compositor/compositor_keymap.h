// The compositor's keyboard layout: sway names the layouts of each keyboard (get_inputs),
// the keymap is compiled from those names with xkbcommon, and its keys go through the same
// layout rules as the X11 display's.
#pragma once

#include "platform/user/keyboard_layout.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvex::compositor {

struct CompositorLayout {
    std::string names; // "Russian, English (US)"; "default" for the default keymap
    std::vector<LayoutKey> keys;
    KeyboardLayout layout;
    // Whether the key carries the keysym in any group or level (letter case aside).
    bool KeyCarries(int keycode, uint32_t keysym) const;
};

// The layout names of the keyboard to follow in a get_inputs reply: the last keyboard whose
// layouts all have names (virtual keyboards that make a keymap of their own have none).
// Empty when there is none.
std::vector<std::string> KeyboardLayoutNames(const nlohmann::json& inputs);

// "Russian, English (US)", or "default" for no names: a layout's names as CompositorLayout
// has them.
std::string LayoutNamesText(const std::vector<std::string>& names);

// The keymap of those layout names, as XKB's rules list them ("English (Dvorak)" is the
// us layout's dvorak variant); with no names, the default keymap (XKB_DEFAULT_LAYOUT, else
// us). nullopt, with the reason, for a name that no layout has.
std::optional<CompositorLayout> CompileLayout(const std::vector<std::string>& names,
                                              std::string* why);

// The keysym a binding's key name stands for, as sway reads it (any letter case); 0 for none.
uint32_t KeysymOfName(const std::string& name);

} // namespace tolvex::compositor
