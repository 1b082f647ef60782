// The client's side of the control socket: one request, one reply, from a host of this
// user only.
#include "platform/control/control.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace control {
namespace {

// Limits each blocking send or receive, not the exchange as a whole.
constexpr int kReplySeconds = 5;
// The hotkey bindings of a full table (99 panels of GNOME commands) fit.
constexpr size_t kMaxReplyBytes = 1024 * 1024;

// Owns the socket of one exchange: Open once, then Send, then ReadLine. The destructor closes it
// on every path, also when Open fails after creating it.
class Connection {
  public:
    ~Connection() {
        if (socket_ >= 0)
            close(socket_);
    }

    bool Open(const std::string& path, std::string* error, bool* noHost) {
        socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // ENOENT means there is no socket file, ECONNREFUSED that one is there but nobody listens
        // on it; both count as no host. Other errors are reported as a failed connection.
        if (socket_ < 0 ||
            connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            *noHost = errno == ENOENT || errno == ECONNREFUSED;
            *error = *noHost ? "no tolvex-host runs for " + path
                             : "cannot connect to " + path + ": " + std::strerror(errno);
            return false;
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        // The uid comes from the kernel, not from anything the peer says, and is compared before a
        // request is sent.
        if (getsockopt(socket_, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != getuid()) {
            *error = path + " is served by another user's program";
            return false;
        }
        timeval limit{kReplySeconds, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        return true;
    }

    bool Send(const std::string& line, std::string* error) {
        // The line end is what marks the request as complete.
        std::string bytes = line + "\n";
        size_t at = 0;
        while (at < bytes.size()) {
            ssize_t sent = send(socket_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0) {
                *error = std::string("cannot send the request: ") + std::strerror(errno);
                return false;
            }
            // A send may take only part of the bytes; the next one goes on from there.
            at += static_cast<size_t>(sent);
        }
        return true;
    }

    // Collects chunks until one brings a line end, then cuts the text there; whatever follows it
    // is dropped, as only one reply is expected.
    std::optional<std::string> ReadLine(std::string* error) {
        std::string line;
        char chunk[4096];
        while (line.find('\n') == std::string::npos) {
            ssize_t count = recv(socket_, chunk, sizeof chunk, 0);
            if (count < 0 && errno == EINTR)
                continue;
            // The size is tested before the append, so a line without an end can reach 1 MiB plus
            // one chunk of 4096 bytes before it is refused.
            if (count <= 0 || line.size() > kMaxReplyBytes) {
                *error = count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)
                             ? "the host did not answer within " + std::to_string(kReplySeconds) +
                                   " seconds; it may still carry out the request when it goes on"
                             : "the host closed the connection without a reply";
                return std::nullopt;
            }
            line.append(chunk, static_cast<size_t>(count));
        }
        line.erase(line.find('\n'));
        return line;
    }

  private:
    int socket_ = -1;
};

} // namespace

// The connection lasts for this call alone and is closed on return.
std::optional<Reply> Ask(const std::string& path, const Request& request, std::string* error,
                         bool* noHost) {
    // Kept locally because the caller may pass no noHost; one that is passed is written on success
    // too, as false.
    bool absent = false;
    Connection connection;
    // The && keeps Send off a socket that failed to open, and so leaves the reason from Open in
    // error.
    bool asked =
        connection.Open(path, error, &absent) && connection.Send(RequestLine(request), error);
    if (noHost)
        *noHost = absent;
    if (!asked)
        return std::nullopt;
    std::optional<std::string> line = connection.ReadLine(error);
    if (!line)
        return std::nullopt;
    std::optional<Reply> reply = ParseReply(*line);
    // Quotes at most 80 bytes, as the line may be very long.
    if (!reply)
        *error = "the host sent a reply that is not one: " + line->substr(0, 80);
    return reply;
}

} // namespace control
