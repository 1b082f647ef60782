/*
 * Serves one sd-bus connection from a thread of its own and passes the method calls it receives to
 * a handler. Start does its setup in the caller's thread and launches Serve last; other threads
 * then reach the connection by queueing actions with Post, until Stop has joined the thread. One
 * mutex guards both the queue and each run of the handler.
 */
#include "tests/support/bus_peer.h"

#include <cstring>

BusPeer::~BusPeer() {
    Stop();
}

bool BusPeer::Start(const std::string& address, const std::string& name, const std::string& path,
                    Answer answer, std::string* why) {
    answer_ = std::move(answer);
    int result = sd_bus_new(&bus_);
    if (result >= 0)
        result = sd_bus_set_address(bus_, address.c_str());
    if (result >= 0)
        result = sd_bus_set_bus_client(bus_, 1);
    if (result >= 0)
        result = sd_bus_start(bus_);
    if (result >= 0)
        result = sd_bus_add_object(bus_, &object_, path.c_str(), OnMessage, this);
    if (result >= 0)
        result = sd_bus_request_name(bus_, name.c_str(), 0);
    if (result < 0) {
        *why = "the peer cannot take " + name + ": " + std::strerror(-result);
        Stop();
        return false;
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void BusPeer::Stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    // After the join, so Serve no longer uses them. Both calls return null, which makes a second
    // Stop, as from the destructor, harmless.
    object_ = sd_bus_slot_unref(object_);
    bus_ = sd_bus_flush_close_unref(bus_);
}

void BusPeer::Post(std::function<void(sd_bus*)> action) {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(action));
}

int BusPeer::OnMessage(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* peer = static_cast<BusPeer*>(userdata);
    // Zero leaves signals and replies to other handlers.
    if (!sd_bus_message_is_method_call(message, nullptr, nullptr))
        return 0;
    std::lock_guard<std::mutex> lock(peer->mutex_);
    return peer->answer_(message);
}

void BusPeer::Serve() {
    while (!stop_) {
        std::deque<std::function<void(sd_bus*)>> actions;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Swapped out so that actions run unlocked and may themselves call Post.
            actions.swap(posted_);
        }
        for (auto& action : actions)
            action(bus_);
        int result;
        while ((result = sd_bus_process(bus_, nullptr)) > 0) {
        }
        if (result < 0)
            return;
        // Microseconds: a stop or a posted action waits about 20 ms at most.
        sd_bus_wait(bus_, 20'000);
    }
}
