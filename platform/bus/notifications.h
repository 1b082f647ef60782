// Desktop notifications: org.freedesktop.Notifications on the session bus.
#pragma once

#include <string>

namespace tolvex::bus {

// Shows a notification when a notification server owns its name on the session bus;
// nothing when there is none or no session bus. Never waits for the server. The same
// summary and body again replace the notification shown for them before.
void NotifyUser(const std::string& summary, const std::string& body);

} // namespace tolvex::bus
