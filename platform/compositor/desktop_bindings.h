// Lines for a desktop's own configuration that bind each hotkey to "tolvex-ctl key", for
// compositors whose IPC cannot take bindings at run time.
#pragma once

#include "platform/compositor/enabled_hotkeys.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvex::compositor {

// "sway" (config lines), "hyprland" (bind = lines) or "gnome" (gsettings commands, after
// one that lists the custom keybindings). Every combination that fires a hotkey, its
// modifiers held with others too, each once for the entry that wins it, sent on as the
// keys held so that the hook picks the entry as on X11. nullopt for another desktop.
std::optional<std::vector<std::string>>
DesktopBindingLines(const std::string& desktop, const std::vector<EnabledHotkey>& hotkeys);

} // namespace tolvex::compositor
