// A dbus-daemon of the test's own, a session bus in a folder of its own; it ends with
// the object.
#pragma once

#include <string>
#include <sys/types.h>

class PrivateSessionBus {
  public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    static bool Available(); // dbus-daemon is on PATH
    // Session: the system's session bus rules, services started when called. Closed:
    // every user may connect (a compositor that runs as another) and nothing is started,
    // so that only what the test starts is on the bus.
    enum class Rules { Session, Closed };
    // Starts the daemon with its socket and log in folder; false with the reason.
    bool Start(const std::string& folder, std::string* why, Rules rules = Rules::Session);
    // Ends it at once, as a crash would; the socket file is left behind.
    void Kill();
    void Stop();
    // Stops it reading (SIGSTOP) and lets it go on (SIGCONT).
    void Pause(bool paused);
    const std::string& Address() const { return address_; } // for DBUS_SESSION_BUS_ADDRESS
    const std::string& SocketPath() const { return socket_; }

  private:
    pid_t pid_ = 0;
    std::string address_, socket_;
};
