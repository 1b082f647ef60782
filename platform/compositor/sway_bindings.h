// How hotkeys are spelled in sway's commands: the bindings the host makes, the commands
// that make and remove them, and the nop command whose event names the keys pressed.
#pragma once

#include "platform/compositor/key_names.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvex::compositor {

// The words of a line, as sway splits a command or a configuration line at blanks.
std::vector<std::string> Words(const std::string& line);

// "Ctrl+Mod1+Shift+q" for the key name given (a keysym name or a keycode).
std::string SwayCombo(uint16_t modifiers, const std::string& keyName);

// "nop tolvex KEY MODIFIERS": the command of a binding, which its event reports back.
std::string NopCommand(Combo combo);
std::optional<Combo> ComboOfNop(const std::string& command);

// One binding of the host's: a keysym by name, or a key by its keycode, with modifiers.
// It fires on the key's release, once however long the key is held; the press still
// reaches the focused client.
struct SwayBinding {
    bool byCode = false;
    std::string key; // the keysym name, or the keycode in decimal
    Combo pressed;   // the key and the modifiers its event delivers
    auto operator<=>(const SwayBinding&) const = default;
};

std::string BindCommand(const SwayBinding& binding);
std::string UnbindCommand(const SwayBinding& binding);
// The binding that an unbind command of ours removes (a record read back): our modifiers
// in our order and one key name, nothing else. Its event's keys are unknown (0).
std::optional<SwayBinding> BindingOfUnbindCommand(const std::string& line);

} // namespace tolvex::compositor
