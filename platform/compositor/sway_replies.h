// What sway's replies and events say, read from whatever JSON the peer sends: a member
// that is missing or of another type counts as missing, and nothing throws.
#pragma once

#include "platform/compositor/key_names.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tolvex::compositor {

// The member of an object as a string or a boolean; fallback when there is none such.
std::string StringMember(const nlohmann::json& object, const char* name,
                         const std::string& fallback = "");
bool BoolMember(const nlohmann::json& object, const char* name, bool fallback = false);

// A subscribe reply that took the subscription.
bool Subscribed(const nlohmann::json& reply);

// The error of the index-th command of a run_command reply, "" for one that succeeded;
// "no reply" without one, "refused" where the reply says nothing of it.
std::string CommandError(const std::optional<nlohmann::json>& reply, size_t index);

// The main configuration file's text (get_config), and its path (get_version).
std::optional<std::string> ConfigText(const nlohmann::json& reply);
std::string LoadedConfigPath(const nlohmann::json& reply);

// A workspace event for a reload of the configuration.
bool IsReload(const nlohmann::json& event);
// An input event that may change the keyboard layout: a device added or removed, a keymap.
bool ChangesKeyboards(const nlohmann::json& event);
// The keys a binding event names, when its command is a nop of ours.
std::optional<Combo> ComboOfBindingEvent(const nlohmann::json& event);

} // namespace tolvex::compositor
