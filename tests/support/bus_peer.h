// A peer of the test's own on a bus: its own sd-bus connection, served in a thread of its
// own, owning a name and answering the method calls to one object with the test's handler.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <systemd/sd-bus.h>
#include <thread>

class BusPeer {
  public:
    // Reads the call and answers it (sd_bus_reply_method_return...), or leaves it
    // unanswered; returns 1, or a negative errno for an error reply. It runs in the peer's
    // thread with Mutex() held.
    using Answer = std::function<int(sd_bus_message* call)>;

    BusPeer() = default;
    ~BusPeer();
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    bool Start(const std::string& address, const std::string& name, const std::string& path,
               Answer answer, std::string* why);
    void Stop();
    // Runs the action on the peer's connection in its thread, soon.
    void Post(std::function<void(sd_bus*)> action);
    // What the test shares with its Answer.
    std::mutex& Mutex() { return mutex_; }

  private:
    static int OnMessage(sd_bus_message* message, void* userdata, sd_bus_error* error);
    void Serve();

    sd_bus* bus_ = nullptr;
    sd_bus_slot* object_ = nullptr;
    Answer answer_;
    std::mutex mutex_;
    std::deque<std::function<void(sd_bus*)>> posted_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
