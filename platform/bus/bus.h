// The desktop's D-Bus through sd-bus: one connection a bus, opened on first use and served
// by the message loop through its descriptor, so that nothing waits on a peer for longer
// than a short time-out. A bus that is missing only turns off what needs it; one that was
// named but cannot be reached, or that goes away, is told in one line on standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <systemd/sd-bus.h>

namespace tolvex::bus {

enum class Bus {
    Session, // DBUS_SESSION_BUS_ADDRESS, else the user bus
    User,    // $XDG_RUNTIME_DIR/bus, where the user's service manager is asked
};

// The connection, opened when first asked for; null when the bus is not there. A bus that
// went away is tried again when next asked for, at most once a second.
sd_bus* Connection(Bus bus);

// Appends a call's arguments (sd_bus_message_append...); a negative sd-bus result drops
// the call.
using ArgumentWriter = std::function<int(sd_bus_message* call)>;
// Gets the reply, or the error (sd_bus_message_is_method_error), also when the bus goes
// away or the time-out passes before the answer.
using ReplyHandler = std::function<void(sd_bus_message* reply)>;
using SignalHandler = std::function<void(sd_bus_message* signal)>;

struct Method {
    std::string destination, path, interface, member;
};

// A pending call or a subscription: dropping it cancels the call or ends the subscription.
class Slot {
  public:
    Slot() = default;
    explicit Slot(sd_bus_slot* slot) : slot_(slot) {}
    Slot(Slot&& other) noexcept : slot_(other.slot_) { other.slot_ = nullptr; }
    Slot& operator=(Slot&& other) noexcept;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();
    explicit operator bool() const { return slot_ != nullptr; }

  private:
    sd_bus_slot* slot_ = nullptr;
};

inline constexpr uint64_t kReplyTimeoutUsec = 5'000'000;
// What a call that waits for its answer may hold up the message loop.
inline constexpr uint64_t kWaitingCallTimeoutUsec = 250'000;

struct CallOptions {
    uint64_t timeoutUsec = kReplyTimeoutUsec;
    bool autoStart = true; // false: a name nobody owns is not started for the call
};

// Sends the call without waiting; the handler (may be empty) runs from the message loop
// when the answer comes. The slot, when given, owns the call; else the bus keeps it until
// the answer. False when the bus is not there or the call cannot be sent, and then the
// handler never runs.
bool CallAsync(Bus bus, const Method& method, const ArgumentWriter& write, ReplyHandler onReply,
               Slot* slot = nullptr, const CallOptions& options = {});

// Runs the handler from the message loop for every message that matches the rule (a D-Bus
// match rule such as "type='signal',interface='org.freedesktop.portal.Request'") until the
// slot is dropped or the bus goes away. An empty slot when the bus is not there.
Slot Subscribe(Bus bus, const std::string& matchRule, SignalHandler onSignal);

// Whether the name has an owner now, asked with a short time-out; nullopt when there is no
// bus or no answer in time.
std::optional<bool> NameHasOwner(Bus bus, const std::string& name);

// Closes every connection, as a new process has none. For tests.
void ResetBusesForTests();

} // namespace tolvex::bus
