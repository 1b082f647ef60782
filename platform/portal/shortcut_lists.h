// The shortcut lists of org.freedesktop.portal.GlobalShortcuts (a(sa{sv})): what is asked
// for (an id, a description, the preferred trigger) and what the desktop bound (an id,
// its description, the text of the keys it gave).
#pragma once

#include <optional>
#include <string>
#include <systemd/sd-bus.h>
#include <vector>

namespace tolvex::portal {

struct WantedShortcut {
    std::string id, description, preferredTrigger;
};

struct BoundShortcut {
    std::string id, triggerDescription; // empty: no keys
};

int AppendShortcutList(sd_bus_message* message, const std::vector<WantedShortcut>& shortcuts);
// The list in the variant the message is at; nullopt, the variant left unread, when it
// holds another type.
std::optional<std::vector<BoundShortcut>> ReadBoundShortcutList(sd_bus_message* message);

} // namespace tolvex::portal
