// A notification is sent without starting a server for it and without waiting for the
// answer: a missing server is only a missing notification.
#include "platform/bus/notifications.h"
#include "platform/bus/bus.h"
#include "platform/kernel/utf8.h"

namespace tolvex::bus {
namespace {

constexpr const char* kApplicationName = "Tolvex";
constexpr const char* kIconName = "tolvex"; // the desktop entry's icon
constexpr int kServerChoosesTimeout = -1;

int WriteNotification(sd_bus_message* call, const std::string& summary, const std::string& body) {
    uint32_t replacesNone = 0;
    // D-Bus takes only valid UTF-8; a label may be in the Windows code page.
    int result = sd_bus_message_append(call, "susss", kApplicationName, replacesNone, kIconName,
                                       ShownAsUtf8(summary).c_str(), ShownAsUtf8(body).c_str());
    if (result >= 0)
        result = sd_bus_message_append(call, "as", 0);
    if (result >= 0)
        result = sd_bus_message_append(call, "a{sv}", 1, "desktop-entry", "s", "tolvex");
    if (result >= 0)
        result = sd_bus_message_append(call, "i", kServerChoosesTimeout);
    return result;
}

} // namespace

void NotifyUser(const std::string& summary, const std::string& body) {
    Method notify{"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                  "org.freedesktop.Notifications", "Notify"};
    CallOptions options;
    options.autoStart = false;
    CallAsync(
        Bus::Session, notify,
        [&](sd_bus_message* call) { return WriteNotification(call, summary, body); }, nullptr,
        nullptr, options);
}

} // namespace tolvex::bus
