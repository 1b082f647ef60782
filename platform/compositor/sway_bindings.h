// How hotkeys are spelled in sway's commands and configuration, and which combinations
// the user's own configuration already binds.
#pragma once

#include "platform/compositor/key_names.h"

#include <set>
#include <string>

namespace tolvex::compositor {

// "Ctrl+Mod1+Shift+q" for the keysym name given.
std::string SwayCombo(uint16_t modifiers, const std::string& keysymName);

// "nop tolvex KEY MODIFIERS": the command of a binding, which its event reports back.
std::string NopCommand(Combo combo);
std::optional<Combo> ComboOfNop(const std::string& command);

// A combination as sway compares it: modifier names and key in lower case, sorted.
std::string NormalCombo(const std::string& combo);

// The combinations that the configuration text binds with bindsym in the default mode,
// in normal form; $variables set in the text are replaced.
std::set<std::string> ConfiguredCombos(const std::string& config);

} // namespace tolvex::compositor
