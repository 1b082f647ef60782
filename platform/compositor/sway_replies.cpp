/*
 * Picks single facts out of the compositor's JSON and keeps no state. Lookups by name go through
 * Member, and its callers test a value's type before converting it, so unexpected input ends in a
 * fallback, false or an empty optional.
 */
#include "platform/compositor/sway_replies.h"
#include "platform/compositor/sway_bindings.h"

namespace tolvex::compositor {
namespace {

// The pointer leads into object and is good only while that lives unchanged.
const nlohmann::json* Member(const nlohmann::json& object, const char* name) {
    // A discarded value, left by a payload that was no JSON, is no object either and stops here.
    if (!object.is_object())
        return nullptr;
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

} // namespace

std::string StringMember(const nlohmann::json& object, const char* name,
                         const std::string& fallback) {
    const nlohmann::json* member = Member(object, name);
    return member && member->is_string() ? member->get<std::string>() : fallback;
}

bool BoolMember(const nlohmann::json& object, const char* name, bool fallback) {
    const nlohmann::json* member = Member(object, name);
    return member && member->is_boolean() ? member->get<bool>() : fallback;
}

bool Subscribed(const nlohmann::json& reply) {
    return BoolMember(reply, "success");
}

std::string CommandError(const std::optional<nlohmann::json>& reply, size_t index) {
    if (!reply)
        return "no reply";
    // One result per command: index 2 of a reply with two results is "refused".
    if (!reply->is_array() || index >= reply->size())
        return "refused";
    const nlohmann::json& result = (*reply)[index];
    // A result without a boolean "success" counts as failed, and its own error text is preferred
    // to "refused".
    return BoolMember(result, "success") ? "" : StringMember(result, "error", "refused");
}

std::optional<std::string> ConfigText(const nlohmann::json& reply) {
    const nlohmann::json* config = Member(reply, "config");
    if (!config || !config->is_string())
        return std::nullopt;
    return config->get<std::string>();
}

std::string LoadedConfigPath(const nlohmann::json& reply) {
    return StringMember(reply, "loaded_config_file_name");
}

bool IsReload(const nlohmann::json& event) {
    return StringMember(event, "change") == "reload";
}

bool ChangesKeyboards(const nlohmann::json& event) {
    const std::string change = StringMember(event, "change");
    return change == "added" || change == "removed" || change == "xkb_keymap";
}

// Goes down from the event to its binding to the command text, giving up at the first that is
// missing; ComboOfNop then decides whether the text names a combo.
std::optional<Combo> ComboOfBindingEvent(const nlohmann::json& event) {
    const nlohmann::json* binding = Member(event, "binding");
    if (!binding)
        return std::nullopt;
    const nlohmann::json* command = Member(*binding, "command");
    if (!command || !command->is_string())
        return std::nullopt;
    return ComboOfNop(command->get<std::string>());
}

} // namespace tolvex::compositor
