// Method calls, subscriptions and name owners over the connections.
#include "platform/bus/connections.h"

namespace tolvex::bus {
namespace {

// The handler lives as long as its sd-bus slot: the slot's destroy callback frees it.
using Handler = std::function<void(sd_bus_message*)>;

// An empty handler is allowed, so a call can be sent without interest in its answer. Returning 0
// tells sd-bus that the message was not consumed, so other matching handlers still see it.
int RunHandler(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* handler = static_cast<Handler*>(userdata);
    if (*handler && !Ending())
        (*handler)(message);
    return 0;
}

void FreeHandler(void* userdata) {
    delete static_cast<Handler*>(userdata);
}

// Gives the slot its handler; a slot nobody keeps belongs to the bus until it is done.
void Attach(sd_bus_slot* slot, Slot* keeper) {
    // From here on the slot owns the handler and frees it when the slot itself goes. Until then
    // the caller owns it, which is why the failure paths of CallAsync and Subscribe delete it by
    // hand.
    sd_bus_slot_set_destroy_callback(slot, FreeHandler);
    // Assigning to the keeper releases the slot it held before, so reusing a Slot for a new call
    // cancels the earlier one.
    if (keeper) {
        *keeper = Slot(slot);
    } else {
        // Floating must be set before the unref: the bus then holds the slot, whereas dropping our
        // reference first would free it and cancel the call.
        sd_bus_slot_set_floating(slot, 1);
        sd_bus_slot_unref(slot);
    }
}

struct Message {
    sd_bus_message* message = nullptr;
    ~Message() { sd_bus_message_unref(message); }
};

int NewCall(sd_bus* connection, const Method& method, Message* call) {
    return sd_bus_message_new_method_call(
        connection, &call->message,
        method.destination.empty() ? nullptr : method.destination.c_str(), method.path.c_str(),
        method.interface.c_str(), method.member.c_str());
}

} // namespace

Slot& Slot::operator=(Slot&& other) noexcept {
    // Moving a slot onto itself would otherwise release the reference and then keep the dead
    // pointer. Clearing other leaves its destructor nothing to release, as sd_bus_slot_unref
    // accepts null.
    if (this != &other) {
        sd_bus_slot_unref(slot_);
        slot_ = other.slot_;
        other.slot_ = nullptr;
    }
    return *this;
}

Slot::~Slot() {
    sd_bus_slot_unref(slot_);
}

bool CallAsync(Bus bus, const Method& method, const ArgumentWriter& write, ReplyHandler onReply,
               Slot* slot, const CallOptions& options) {
    sd_bus* connection = Connection(bus);
    if (!connection)
        return false;
    Message call;
    // Each step runs only while result is not negative, so the first failure skips the rest and
    // call frees whatever was built.
    int result = NewCall(connection, method, &call);
    if (result >= 0 && !options.autoStart)
        result = sd_bus_message_set_auto_start(call.message, 0);
    if (result >= 0 && write)
        result = write(call.message);
    if (result < 0)
        return false;
    // On the heap because the answer arrives after this function has returned.
    auto* handler = new Handler(std::move(onReply));
    sd_bus_slot* pending = nullptr;
    result = sd_bus_call_async(connection, &pending, call.message, RunHandler, handler,
                               options.timeoutUsec);
    if (result < 0) {
        delete handler;
        return false;
    }
    Attach(pending, slot);
    ServeLater(connection);
    return true;
}

// The match is installed asynchronously too, so that subscribing waits on nobody.
Slot Subscribe(Bus bus, const std::string& matchRule, SignalHandler onSignal) {
    sd_bus* connection = Connection(bus);
    if (!connection)
        return Slot();
    auto* handler = new Handler(std::move(onSignal));
    sd_bus_slot* match = nullptr;
    // The null argument is the callback for the installation itself; onSignal gets just the
    // messages that match.
    if (sd_bus_add_match_async(connection, &match, matchRule.c_str(), RunHandler, nullptr,
                               handler) < 0) {
        delete handler;
        return Slot();
    }
    Slot kept;
    Attach(match, &kept);
    ServeLater(connection);
    return kept;
}

std::optional<bool> NameHasOwner(Bus bus, const std::string& name) {
    sd_bus* connection = Connection(bus);
    if (!connection)
        return std::nullopt;
    Message call, reply;
    Method method{"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "NameHasOwner"};
    int result = NewCall(connection, method, &call);
    if (result >= 0)
        result = sd_bus_message_append(call.message, "s", name.c_str());
    sd_bus_error error = SD_BUS_ERROR_NULL;
    if (result >= 0)
        result =
            sd_bus_call(connection, call.message, kWaitingCallTimeoutUsec, &error, &reply.message);
    // Freed right away: a failed call is told by result, and the error's text is not used.
    sd_bus_error_free(&error);
    // An int, not a bool: sd-bus stores a D-Bus boolean as an int and would write past a one-byte
    // variable.
    int owned = 0;
    if (result >= 0)
        result = sd_bus_message_read(reply.message, "b", &owned);
    // Messages read while waiting are handed to their handlers from the loop.
    ServeLater(connection);
    // Tested after ServeLater, so that messages queued during a call that failed or timed out are
    // still served.
    if (result < 0)
        return std::nullopt;
    return owned != 0;
}

} // namespace tolvex::bus
