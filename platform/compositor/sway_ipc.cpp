/*
 * Talks to a compositor over one Unix stream socket, waiting for replies but not for events. After
 * Connect succeeds, Request writes a framed message and reads until a reply turns up, while
 * ReadAvailable takes whatever has already come. Both read through ReadSome, which appends bytes
 * to input_, cuts complete frames off its front and sorts them by the type's high bit into
 * replies_ or events_. An event that arrives while a reply is awaited is therefore kept, and
 * NextEvent can have something to give after Request as well as after ReadAvailable.
 */
#include "platform/compositor/sway_ipc.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tolvex::compositor {
namespace {

constexpr char kMagic[] = "i3-ipc";
// Without the terminating zero: 6 bytes, so that a header is 6 + 4 + 4 = 14.
constexpr size_t kMagicSize = sizeof kMagic - 1;
constexpr size_t kHeaderSize = kMagicSize + 8;
constexpr uint32_t kEventBit = 0x80000000u;
// A reply larger than this is no compositor's: a get_config of a big file is far below.
constexpr uint32_t kMaxPayload = 16u << 20;
constexpr int kReplyTimeoutMs = 2000;

// Copied rather than read through a cast pointer, since a header can start at any offset of the
// buffer and the word may be misaligned.
uint32_t ReadWord(const char* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail here instead of raising SIGPIPE, which
        // by default ends the process.
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// A compositor of another user could press our hotkeys at will. Root chose the socket it
// names itself (a compositor refuses to run as root, so it is always another user's).
bool TrustedPeer(int fd, pid_t* pid) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    *pid = peer.pid;
    uid_t self = geteuid();
    return self == 0 || peer.uid == self || peer.uid == 0;
}

} // namespace

std::string IpcFrame(uint32_t type, const std::string& payload) {
    std::string message(kMagic, kMagicSize);
    // The length counts the payload alone: an empty one gives a frame of 14 bytes with length 0.
    const uint32_t words[2] = {uint32_t(payload.size()), type};
    message.append(reinterpret_cast<const char*>(words), sizeof words);
    return message + payload;
}

// Walks by offset and erases once at the end, so the unread rest is moved only once. With 40 bytes
// that hold a frame of 14 + 10 and the start of one whose length says 5, the first is taken and at
// becomes 24; of the 16 left, 2 are payload, fewer than 5, so they stay for the next call.
bool TakeIpcMessages(std::string& input, std::deque<IpcMessage>& messages) {
    size_t at = 0;
    bool intact = true;
    while (input.size() - at >= kHeaderSize) {
        if (input.compare(at, kMagicSize, kMagic) != 0) {
            intact = false;
            break;
        }
        const uint32_t length = ReadWord(input.data() + at + kMagicSize);
        const uint32_t type = ReadWord(input.data() + at + kMagicSize + 4);
        // Must come before the check for a complete payload: a huge length would otherwise count
        // as merely unfinished and the buffer would keep growing.
        if (length > kMaxPayload) {
            intact = false;
            break;
        }
        if (input.size() - at - kHeaderSize < length)
            break;
        const auto payload = input.begin() + std::ptrdiff_t(at + kHeaderSize);
        // The last argument turns parse exceptions off. A payload that is no JSON still becomes a
        // message, because its length alone keeps the stream in step.
        messages.push_back(
            {type, nlohmann::json::parse(payload, payload + length, nullptr, false)});
        at += kHeaderSize + length;
    }
    input.erase(0, at);
    return intact;
}

bool IsIpcEvent(const IpcMessage& message) {
    return message.type & kEventBit;
}

SwayIpc::~SwayIpc() {
    Close();
}

bool SwayIpc::Connect(const std::string& path, std::string* error) {
    // Also empties the buffer and both queues, so that nothing from an earlier peer is taken for
    // the new one's.
    Close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly shorter than sun_path, as the copy below includes the terminating zero.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        *error = "the socket path is empty or too long";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        *error = path + ": " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return false;
    }
    if (!TrustedPeer(fd, &peerPid_)) {
        *error = path + ": the compositor there runs as another user";
        close(fd);
        return false;
    }
    // Set only after every check, so Connected() stays false on each failure above.
    fd_ = fd;
    return true;
}

void SwayIpc::Close() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    peerPid_ = 0;
    input_.clear();
    replies_.clear();
    events_.clear();
}

bool SwayIpc::Send(IpcType type, const std::string& payload) {
    return WriteAll(fd_, IpcFrame(uint32_t(type), payload));
}

bool SwayIpc::TakeMessages() {
    std::deque<IpcMessage> messages;
    const bool intact = TakeIpcMessages(input_, messages);
    // Runs even when the stream broke: the messages ahead of the bad bytes are still delivered.
    for (IpcMessage& message : messages)
        (IsIpcEvent(message) ? events_ : replies_).push_back(std::move(message));
    return intact;
}

// One read; with wait, blocks until input comes or the reply time is up.
SwayIpc::Read SwayIpc::ReadSome(bool wait) {
    if (wait) {
        pollfd ready{fd_, POLLIN, 0};
        int count;
        do {
            count = poll(&ready, 1, kReplyTimeoutMs);
        } while (count < 0 && errno == EINTR);
        // A count of 0 means the time ran out, which fails just as an error does.
        if (count <= 0)
            return Read::Failed;
    }
    char buffer[65536];
    ssize_t got;
    do {
        got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK))
        return Read::Nothing;
    // Zero bytes mean that the peer closed its end.
    if (got <= 0)
        return Read::Failed;
    input_.append(buffer, size_t(got));
    // Got says only that bytes came; they may not yet complete a message.
    return TakeMessages() ? Read::Got : Read::Failed;
}

std::optional<nlohmann::json> SwayIpc::Request(IpcType type, const std::string& payload) {
    if (fd_ < 0 || !Send(type, payload))
        return std::nullopt;
    // A read may bring part of a reply, or events alone, so one is not always enough.
    while (replies_.empty()) {
        if (ReadSome(true) == Read::Failed)
            return std::nullopt;
    }
    IpcMessage reply = std::move(replies_.front());
    replies_.pop_front();
    return std::move(reply.body);
}

bool SwayIpc::ReadAvailable() {
    if (fd_ < 0)
        return false;
    // Reads until the socket is empty. On false, events sorted before the failure still wait in
    // events_.
    for (;;) {
        switch (ReadSome(false)) {
        case Read::Got: continue;
        case Read::Nothing: return true;
        case Read::Failed: return false;
        }
    }
}

std::optional<IpcMessage> SwayIpc::NextEvent() {
    if (events_.empty())
        return std::nullopt;
    IpcMessage event = std::move(events_.front());
    events_.pop_front();
    return event;
}

} // namespace tolvex::compositor
