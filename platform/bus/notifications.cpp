// A notification is sent without starting a server for it and without waiting for the
// answer: a missing server is only a missing notification. The same text again replaces
// the notification it showed before, so that repeats do not pile up on the screen.
#include "platform/bus/notifications.h"
#include "platform/bus/bus.h"
#include "platform/kernel/utf8.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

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

// Texts sent whose answer has not come yet, and whether the same text came again meanwhile.
struct Pending {
    std::string summary, body;
    bool again = false;
};

std::vector<Pending>& ThePending() {
    static std::vector<Pending> pending;
    return pending;
}

void Send(const std::string& summary, const std::string& body) {
    Method notify{"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                  "org.freedesktop.Notifications", "Notify"};
    CallOptions options;
    options.autoStart = false;
    auto answered = [summary, body](sd_bus_message* reply) {
        Remember(summary, body, reply);
        auto& pending = ThePending();
        auto it = std::find_if(pending.begin(), pending.end(), [&](const Pending& p) {
            return p.summary == summary && p.body == body;
        });
        bool again = it != pending.end() && it->again;
        if (it != pending.end())
            pending.erase(it);
        if (again)
            Send(summary, body); // now with the id it replaces
    };
    if (CallAsync(
            Bus::Session, notify,
            [&](sd_bus_message* call) { return WriteNotification(call, summary, body); }, answered,
            nullptr, options))
        ThePending().push_back({summary, body});
}

} // namespace

// A repeat that comes before the answer to the same text waits for it, so that it can
// replace the notification the answer names.
void NotifyUser(const std::string& summary, const std::string& body) {
    for (Pending& pending : ThePending())
        if (pending.summary == summary && pending.body == body) {
            pending.again = true;
            return;
        }
    Send(summary, body);
}

} // namespace tolvex::bus
