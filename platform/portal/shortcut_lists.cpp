/*
 * Converts between vectors of shortcuts and the portal's nested lists, moving through the message
 * container by container. Both directions carry sd-bus's result from step to step and do no more
 * work once it is negative. The writer returns that result; the reader returns nullopt instead of
 * a list cut short.
 */
#include "platform/portal/shortcut_lists.h"
#include "platform/portal/portal_request.h"

namespace tolvex::portal {

int AppendShortcutList(sd_bus_message* message, const std::vector<WantedShortcut>& shortcuts) {
    int result = sd_bus_message_open_container(message, 'a', "(sa{sv})");
    // The 2 is the number of dictionary entries that follow, each a key, a type and a value; it
    // has to change with them.
    for (const WantedShortcut& shortcut : shortcuts)
        if (result >= 0)
            result =
                sd_bus_message_append(message, "(sa{sv})", shortcut.id.c_str(), 2, "description",
                                      "s", shortcut.description.c_str(), "preferred_trigger", "s",
                                      shortcut.preferredTrigger.c_str());
    if (result >= 0)
        result = sd_bus_message_close_container(message);
    return result;
}

std::optional<std::vector<BoundShortcut>> ReadBoundShortcutList(sd_bus_message* message) {
    if (sd_bus_message_enter_container(message, 'v', "a(sa{sv})") <= 0)
        return std::nullopt;
    std::vector<BoundShortcut> bound;
    int result = sd_bus_message_enter_container(message, 'a', "(sa{sv})");
    while (result > 0 && (result = sd_bus_message_enter_container(message, 'r', "sa{sv}")) > 0) {
        const char* id = nullptr;
        BoundShortcut shortcut;
        result = sd_bus_message_read(message, "s", &id);
        if (result >= 0)
            result = ReadVardict(message, [&](const std::string& key, sd_bus_message* value) {
                if (key != "trigger_description")
                    return 0;
                // Returning 0 for a variant without a string lets ReadVardict skip it, and the
                // description stays empty.
                std::optional<std::string> text = ReadStringVariant(value);
                shortcut.triggerDescription = text.value_or("");
                return text ? 1 : 0;
            });
        if (result >= 0)
            result = sd_bus_message_exit_container(message);
        if (result >= 0 && id) {
            shortcut.id = id;
            bound.push_back(shortcut);
            // The loop runs on a positive result, so the next entry is tried whatever the exit
            // returned. Zero from entering a struct is the normal end of the list.
            result = 1;
        }
    }
    if (result >= 0)
        result = sd_bus_message_exit_container(message); // the array
    if (result >= 0)
        result = sd_bus_message_exit_container(message); // the variant
    if (result < 0)
        return std::nullopt;
    return bound;
}

} // namespace tolvex::portal
