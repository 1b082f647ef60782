// Keys as compositors and desktop settings name them (XKB keysym names), from the
// virtual-key codes of the hotkey table, and hotkey combinations as text.
#pragma once

#include "settings/hotkey_table_shape.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::compositor {

// The modifier bits of a hotkey table entry.
enum : uint16_t { kAlt = MOD_ALT, kShift = MOD_SHIFT, kCtrl = MOD_CTRL };

struct Combo {
    uint16_t key = 0;
    uint16_t modifiers = 0;
    auto operator<=>(const Combo&) const = default;
};

// Every keysym that the X11 display turns into this virtual key (Return and KP_Enter
// both give Enter); the first is the key's own name. Empty for a key without one.
const std::vector<std::string>& KeysymNames(uint16_t key);

// A keysym name or one of the script's key names (enter, esc, f1...), any letter case.
std::optional<uint16_t> KeyOfName(std::string_view name);

// "ctrl+alt+q": modifiers (ctrl or control, alt, shift) and one key, joined by '+'.
std::optional<Combo> ParseCombo(std::string_view text);
std::string ComboText(Combo combo);

} // namespace tolvex::compositor
