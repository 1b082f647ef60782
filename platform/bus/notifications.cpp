// A notification is sent without starting a server for it and without waiting for the
// answer: a missing server is only a missing notification. The same text again replaces
// the notification it showed before, so that repeats do not pile up on the screen.
#include "platform/bus/notifications.h"
#include "platform/bus/bus.h"
#include "platform/kernel/utf8.h"

#include <deque>
#include <utility>

namespace tolvex::bus {
namespace {

constexpr const char* kApplicationName = "Tolvex";
constexpr const char* kIconName = "tolvex"; // the desktop entry's icon
constexpr int kServerChoosesTimeout = -1;
constexpr size_t kRemembered = 16;

struct Shown {
    std::string summary, body;
    uint32_t id;
};

// The servers' ids of the latest texts shown, newest first.
std::deque<Shown>& TheShown() {
    static std::deque<Shown> shown;
    return shown;
}

uint32_t ShownBefore(const std::string& summary, const std::string& body) {
    for (const Shown& shown : TheShown())
        if (shown.summary == summary && shown.body == body)
            return shown.id;
    return 0;
}

void Remember(const std::string& summary, const std::string& body, sd_bus_message* reply) {
    uint32_t id = 0;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "u", &id) < 0)
        return;
    std::erase_if(TheShown(),
                  [&](const Shown& s) { return s.summary == summary && s.body == body; });
    TheShown().push_front(Shown{summary, body, id});
    if (TheShown().size() > kRemembered)
        TheShown().pop_back();
}

int WriteNotification(sd_bus_message* call, const std::string& summary, const std::string& body) {
    // D-Bus takes only valid UTF-8; a label may be in the Windows code page.
    int result =
        sd_bus_message_append(call, "susss", kApplicationName, ShownBefore(summary, body),
                              kIconName, ShownAsUtf8(summary).c_str(), ShownAsUtf8(body).c_str());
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
        [&](sd_bus_message* call) { return WriteNotification(call, summary, body); },
        [summary, body](sd_bus_message* reply) { Remember(summary, body, reply); }, nullptr,
        options);
}

} // namespace tolvex::bus
