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

// What a notification says; the same text again is a repeat.
struct Text {
    std::string summary, body;
    bool operator==(const Text&) const = default;
};

// The entry of a list that holds this text; the list's end when none does.
template <typename List> auto FindText(List& list, const Text& text) {
    return std::find_if(list.begin(), list.end(),
                        [&](const auto& entry) { return entry.text == text; });
}

struct Shown {
    Text text;
    uint32_t id;
};

// The servers' ids of the latest texts shown, newest first.
std::deque<Shown>& TheShown() {
    static std::deque<Shown> shown;
    return shown;
}

uint32_t ShownBefore(const Text& text) {
    auto shown = FindText(TheShown(), text);
    return shown != TheShown().end() ? shown->id : 0;
}

void Remember(const Text& text, sd_bus_message* reply) {
    uint32_t id = 0;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "u", &id) < 0)
        return;
    std::erase_if(TheShown(), [&](const Shown& shown) { return shown.text == text; });
    TheShown().push_front(Shown{text, id});
    if (TheShown().size() > kRemembered)
        TheShown().pop_back();
}

int WriteNotification(sd_bus_message* call, const Text& text) {
    // D-Bus takes only valid UTF-8; a label may be in the Windows code page.
    int result =
        sd_bus_message_append(call, "susss", kApplicationName, ShownBefore(text), kIconName,
                              ShownAsUtf8(text.summary).c_str(), ShownAsUtf8(text.body).c_str());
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
    Text text;
    bool again = false;
};

std::vector<Pending>& ThePending() {
    static std::vector<Pending> pending;
    return pending;
}

void Send(const Text& text) {
    Method notify{"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                  "org.freedesktop.Notifications", "Notify"};
    CallOptions options;
    options.autoStart = false;
    auto answered = [text](sd_bus_message* reply) {
        Remember(text, reply);
        auto& pending = ThePending();
        auto it = FindText(pending, text);
        bool again = it != pending.end() && it->again;
        if (it != pending.end())
            pending.erase(it);
        if (again)
            Send(text); // now with the id it replaces
    };
    if (CallAsync(
            Bus::Session, notify,
            [&](sd_bus_message* call) { return WriteNotification(call, text); }, answered, nullptr,
            options))
        ThePending().push_back({text});
}

} // namespace

// A repeat that comes before the answer to the same text waits for it, so that it can
// replace the notification the answer names.
void NotifyUser(const std::string& summary, const std::string& body) {
    Text text{summary, body};
    if (auto pending = FindText(ThePending(), text); pending != ThePending().end()) {
        pending->again = true;
        return;
    }
    Send(text);
}

} // namespace tolvex::bus
