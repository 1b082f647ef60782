// The connections of the host's side, served from the message loop: this user's only, a
// request a line, a reply a line, and no client that can hold the bar up.
#include "platform/control/control.h"
#include "platform/control/server_parts.h"
#include "platform/user/input_sources.h"
#include "platform/user/watched_timer.h"

#include <cerrno>
#include <map>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace control {
namespace {

constexpr auto kClientSilence = std::chrono::seconds(2); // a connection silent this long is dropped
constexpr size_t kMaxClients = 16;

struct Client {
    int socket = -1;
    tolvex::WatchedTimer timer;
    std::string pending;     // bytes of a line not yet ended
    bool skipping = false;   // inside an over-long line, up to its end
    ReplyPlace deferred = 0; // a reply owed: the client is not served until it goes
};

struct Server {
    RequestHandler handler = nullptr;
    std::map<int, Client> clients; // by socket
    int answering = -1;            // the client whose request a handler runs for
    ReplyPlace lastPlace = 0;
};

Server& TheServer() {
    static Server server;
    return server;
}

void OnClient(int descriptor, void*);
void OnTimer(void* client);

void Drop(int socket) {
    Server& server = TheServer();
    auto found = server.clients.find(socket);
    if (found == server.clients.end())
        return;
    tolvex::UnwatchDescriptor(socket);
    found->second.timer.Close();
    close(socket);
    server.clients.erase(found);
}

void Arm(Client& client) {
    client.timer.ArmOnce(kClientSilence);
}

// A reply that does not fit the socket's buffer at once belongs to a client that does not
// read: it is dropped rather than waited for.
bool Send(int socket, std::string reply) {
    reply += '\n';
    ssize_t sent = send(socket, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent == static_cast<ssize_t>(reply.size());
}

std::string Answer(std::string_view line) {
    std::string reason;
    std::optional<Request> request = ParseRequest(line, &reason);
    return request ? TheServer().handler(*request) : ErrorReply(reason);
}

// Sends the reply and serves the client again; false when it is to be dropped.
bool SendAndServe(int socket, const std::string& reply) {
    tolvex::WatchDescriptor(socket, OnClient, nullptr);
    TheServer().clients[socket].timer.Watch();
    if (!Send(socket, reply))
        return false;
    Arm(TheServer().clients[socket]);
    return true;
}

// The client is not served again while its request runs: a handler may run a nested
// message loop, and the client must still exist when it returns. A deferred reply keeps
// it waiting, unserved, until the reply goes.
bool ServeLine(int socket, std::string_view line) {
    Server& server = TheServer();
    tolvex::UnwatchDescriptor(socket);
    server.clients[socket].timer.Unwatch();
    int outer = std::exchange(server.answering, socket);
    std::string reply = Answer(line);
    server.answering = outer;
    auto found = server.clients.find(socket);
    if (found == server.clients.end())
        return true;
    if (found->second.deferred)
        return true;
    return SendAndServe(socket, reply);
}

// Every complete line of the client's bytes gets its reply; false when it is dropped.
bool ServeLines(int socket) {
    for (;;) {
        Client& client = TheServer().clients[socket];
        if (client.deferred)
            return true;
        size_t end = client.pending.find('\n');
        if (end == std::string::npos)
            break;
        std::string line = client.pending.substr(0, end);
        client.pending.erase(0, end + 1);
        if (client.skipping) {
            client.skipping = false;
            continue;
        }
        if (!ServeLine(socket, line))
            return false;
    }
    Client& client = TheServer().clients[socket];
    if (client.skipping) {
        client.pending.clear();
    } else if (client.pending.size() > kMaxRequestBytes + 1) { // a CR may end the line
        client.pending.clear();
        client.skipping = true;
        return Send(socket, ErrorReply("request longer than " + std::to_string(kMaxRequestBytes) +
                                       " bytes"));
    }
    return true;
}

void OnClient(int socket, void*) {
    char chunk[4096];
    ssize_t count = recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0) {
        Drop(socket);
        return;
    }
    TheServer().clients[socket].pending.append(chunk, static_cast<size_t>(count));
    if (!ServeLines(socket))
        Drop(socket);
}

void OnTimer(void* client) {
    Drop(static_cast<Client*>(client)->socket);
}

bool SameUser(int socket, std::string* who) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        *who = "an unknown user";
        return false;
    }
    *who = "user id " + std::to_string(peer.uid);
    return peer.uid == getuid();
}

void Admit(int socket) {
    std::string who;
    if (!SameUser(socket, &who)) {
        TellRefusal(who);
        Send(socket, ErrorReply("refused: this bar serves user id " + std::to_string(getuid()) +
                                " only, not " + who));
        close(socket);
        return;
    }
    Server& server = TheServer();
    bool full = server.clients.size() >= kMaxClients;
    Client& client = server.clients[socket];
    if (full || !client.timer.Open(OnTimer, &client)) {
        server.clients.erase(socket);
        Send(socket, ErrorReply("too many connections"));
        close(socket);
        return;
    }
    client.socket = socket;
    Arm(client);
    tolvex::WatchDescriptor(socket, OnClient, nullptr);
    client.timer.Watch();
}

void OnListening(int listening, void*) {
    for (;;) {
        int socket = accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
            return;
        Admit(socket);
    }
}

} // namespace

ReplyPlace DeferReply() {
    Server& server = TheServer();
    auto found = server.clients.find(server.answering);
    if (found == server.clients.end())
        return 0;
    found->second.deferred = ++server.lastPlace;
    return found->second.deferred;
}

void AnswerDeferred(ReplyPlace place, const std::string& reply) {
    Server& server = TheServer();
    for (auto& [socket, client] : server.clients) {
        if (!place || client.deferred != place)
            continue;
        client.deferred = 0;
        int owed = socket;
        if (!SendAndServe(owed, reply) || !ServeLines(owed))
            Drop(owed);
        return;
    }
}

void AcceptConnections(int listening, RequestHandler handler) {
    TheServer().handler = handler;
    tolvex::WatchDescriptor(listening, OnListening, nullptr);
}

void StopAccepting(int listening) {
    tolvex::UnwatchDescriptor(listening);
}

void DropConnections() {
    Server& server = TheServer();
    while (!server.clients.empty())
        Drop(server.clients.begin()->first);
}

} // namespace control
