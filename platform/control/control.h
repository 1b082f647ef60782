// The control socket through which programs outside the bar drive it (tolvex-ctl,
// tolvex-ini, a second start of the host): where it lives, its line protocol and its
// verbs, the host's side that serves it inside the message loop, and the client's side.
// Everything about the protocol is decided here and nowhere else.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace control {

constexpr size_t kMaxRequestBytes = 1024;

// --- Where the socket lives -------------------------------------------------------------

// The socket of the bar on this display: override (--socket) if given, else TOLVEX_SOCKET,
// else DISPLAYNAME in $XDG_RUNTIME_DIR/tolvex/ or, without it, in /tmp/tolvex-UID/. The
// folder is made mode 0700 and refused when it is not the user's own and private. Empty,
// with the reason, when no safe place can be had.
std::string SocketPath(const std::string& override, const std::string& displayName,
                       std::string* error);
// Whether it is a folder of this user's own that only they can enter.
bool IsPrivateFolder(const std::string& folder);
// Makes the folder mode 0700 if it is missing; false, with the reason, when it is not a
// private folder.
bool MakePrivateFolder(const std::string& folder, std::string* error);
// The name of a display as the socket is named: "headless", or the X display name.
std::string DisplaySocketName(const std::string& display);

// --- The protocol ------------------------------------------------------------------------

// An argument is a decimal number in a range, one of a few words, or a word that a reader
// takes; tolvex-ctl refuses what the host would before it asks.
struct ArgumentRule {
    const char* name;
    long least = 0, most = 0;              // a decimal number in this range
    std::vector<std::string> choices = {}; // else one of these
    // else a word this takes, adding to the request's numbers what it read
    bool (*read)(std::string_view word, std::vector<long>* numbers) = nullptr;
    const char* what = nullptr; // what such a word must be
};

struct VerbEntry {
    const char* name;
    std::vector<ArgumentRule> arguments;
    const char* summary; // one line for --help
};

const std::vector<VerbEntry>& Verbs();
const VerbEntry* FindVerb(std::string_view name);
std::string Usage(const VerbEntry& verb); // "press PANEL BUTTON"

struct Request {
    std::string verb;
    std::vector<std::string> arguments;
    std::vector<long> numbers; // the arguments as read, in order: a number; a key and modifiers
};

// A request line without its line end. On refusal, the reason for the error reply.
std::optional<Request> ParseRequest(std::string_view line, std::string* reason);
// The same request from the words of a command line (tolvex-ctl), checked alike.
std::optional<Request> RequestFromWords(const std::vector<std::string>& words, std::string* reason);
std::string RequestLine(const Request& request);

// A reply is one line: "ok", "ok ITEM<TAB>ITEM...", or "error REASON". Items and reasons
// are plain ASCII: every other byte, and the backslash, travels as \xHH.
std::string OkReply(const std::vector<std::string>& items = {});
std::string ErrorReply(const std::string& reason);
struct Reply {
    bool ok = false;
    std::vector<std::string> items; // for an error: the reason alone
};
std::optional<Reply> ParseReply(std::string_view line);

// --- The host's side ---------------------------------------------------------------------

// Answers one request with one reply line (OkReply or ErrorReply).
using RequestHandler = std::string (*)(const Request& request);

// A handler that can only answer later (once the message loop has done what was asked)
// calls DeferReply and returns anything; AnswerDeferred sends the reply then. The client's
// further requests wait until it has gone. 0: not inside a handler.
using ReplyPlace = unsigned long long;
ReplyPlace DeferReply();
void AnswerDeferred(ReplyPlace place, const std::string& reply);

enum class Instance { Taken, Busy, Failed };
// Takes the bar of this socket for this process (a lock beside the socket, held until the
// process ends) and listens on it, a socket left by a host that died replaced; Busy when a
// live host holds it. Requests are served from the message loop. A socket, lock or private
// folder that someone removes is made again, so that a later start still finds this bar.
Instance Serve(const std::string& path, RequestHandler handler, std::string* error);
// Closes every connection and removes the socket (also done at exit).
void StopServing();

// --- The client's side -------------------------------------------------------------------

// Sends one request and waits for its reply. Empty, with the reason, when no host answers
// (noHost then true) or the reply is garbled.
std::optional<Reply> Ask(const std::string& path, const Request& request, std::string* error,
                         bool* noHost = nullptr);

} // namespace control
