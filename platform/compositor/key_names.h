// Keys as compositors and desktop settings name them (XKB keysym names), from the
// virtual-key codes of the hotkey table, and hotkey combinations as text.
#pragma once

#include "settings/hotkey_table_shape.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvex::compositor {

// The modifier bits of a hotkey table entry.
enum : uint16_t { kAlt = MOD_ALT, kShift = MOD_SHIFT, kCtrl = MOD_CTRL };

// How one desktop or program writes the modifiers, always in the order ctrl, alt, shift.
struct ModifierSpelling {
    const char* ctrl;
    const char* alt;
    const char* shift;
    std::array<std::pair<uint16_t, const char*>, 3> Words() const {
        return {{{kCtrl, ctrl}, {kAlt, alt}, {kShift, shift}}};
    }
};

// The words of the modifiers held, joined by between: {"Ctrl+", "Mod1+", "Shift+"} gives
// "Ctrl+Shift+" for ctrl and shift; {"CTRL", "ALT", "SHIFT"} and " " give "CTRL SHIFT".
std::string ModifierWords(uint16_t modifiers, const ModifierSpelling& spelling,
                          const char* between = "");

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
