// The i3/sway IPC protocol, and only here: a connection to the compositor's socket,
// requests with their replies, and the events of a subscription.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <sys/types.h>

namespace tolvex::compositor {

enum class IpcType : uint32_t {
    RunCommand = 0,
    Subscribe = 2,
    GetVersion = 7,
    GetConfig = 9,
    GetInputs = 100,
    WorkspaceEvent = 0x80000000,
    BindingEvent = 0x80000005,
    ShutdownEvent = 0x80000006,
    InputEvent = 0x80000015,
};

struct IpcMessage {
    uint32_t type = 0;
    nlohmann::json body; // discarded (is_discarded()) when the payload is no JSON
};

// One message as it goes on the socket: "i3-ipc", the payload's length and the type in
// the machine's own byte order, then the payload.
std::string IpcFrame(uint32_t type, const std::string& payload);

// Moves every complete message at the front of input to messages, in order, and leaves
// the rest; false on bytes that break the protocol (no magic, a payload too large for any
// reply), after which nothing more of the connection can be read.
bool TakeIpcMessages(std::string& input, std::deque<IpcMessage>& messages);

// Events have the high bit of the type set.
bool IsIpcEvent(const IpcMessage& message);

class SwayIpc {
  public:
    SwayIpc() = default;
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;
    ~SwayIpc();

    // Connects to the socket at path; false with the reason in error.
    bool Connect(const std::string& path, std::string* error);
    void Close();
    bool Connected() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // The process at the other end (the compositor), 0 when unknown.
    pid_t PeerPid() const { return peerPid_; }

    // Sends one request and waits (at most two seconds) for its reply; events that come
    // meanwhile are kept for NextEvent. nullopt when the connection fails.
    std::optional<nlohmann::json> Request(IpcType type, const std::string& payload);

    // Reads what the socket holds now without waiting; false when the peer has gone.
    bool ReadAvailable();
    std::optional<IpcMessage> NextEvent();

  private:
    bool Send(IpcType type, const std::string& payload);
    // Moves every complete message of the input buffer to replies_ or events_; false on a
    // message that breaks the protocol.
    bool TakeMessages();
    enum class Read { Got, Nothing, Failed };
    Read ReadSome(bool wait);

    int fd_ = -1;
    pid_t peerPid_ = 0;
    std::string input_;
    std::deque<IpcMessage> replies_;
    std::deque<IpcMessage> events_;
};

} // namespace tolvex::compositor
