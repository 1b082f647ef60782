// A desktop portal of the tests' own on the session bus, for what this machine's portal
// lacks: org.freedesktop.portal.GlobalShortcuts as its version 2 documentation gives it
// (a session, BindShortcuts answered through a Request's Response, ListShortcuts,
// Activated and Deactivated sent to the session's owner) and, when asked, the host
// application registry. It writes one line on standard output for every call it takes,
// and takes commands on standard input:
//   activate ID, deactivate ID   the signal for every session that bound the shortcut ID
//   close-sessions               every session closes from the desktop's side (Closed)
// Options:
//   --version N        the interface version it offers (1 or 2; default 2)
//   --registry         it offers org.freedesktop.host.portal.Registry too
//   --answer WHAT      how the user answers the consent dialog: consent (default),
//                      refuse (response 1) or end (response 2)
//   --assign ID=KEYS   the user gave shortcut ID other keys (empty: none)
//   --drop ID          the shortcut ID is left out of what was bound
#include <systemd/sd-bus.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kDesktopPath[] = "/org/freedesktop/portal/desktop";
constexpr char kShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kRegistryInterface[] = "org.freedesktop.host.portal.Registry";
// Session handles are this prefix, the caller's element and its token. OnSessionMessage is
// registered on the prefix and so receives calls to the paths below it.
constexpr char kSessionPrefix[] = "/org/freedesktop/portal/desktop/session";

struct Shortcut {
    std::string id, description, preferredTrigger;
};

// bindTried is set by the first BindShortcuts, whatever the answer, while bound is filled only on
// consent. A refused session therefore stays empty and cannot try again.
struct Session {
    std::string owner; // unique name of the caller
    std::vector<Shortcut> bound;
    bool bindTried = false;
};

struct Options {
    unsigned version = 2;
    bool registry = false;
    unsigned answer = 0; // the Response code of the consent dialog
    std::map<std::string, std::string> assigned;
    std::set<std::string> dropped;
};

// State shared by the bus handlers and the commands. Both run from the one loop in Serve, so no
// lock is needed. What belongs to a caller is removed when its bus name vanishes.
struct Peer {
    sd_bus* bus = nullptr;
    Options options;
    std::map<std::string, Session> sessions;   // by session handle
    std::map<std::string, std::string> appIds; // by caller, once it registered
    std::set<std::string> calledBefore;        // callers that made a portal call
};

Peer g_peer;

// Flushed line by line because standard output to a pipe is buffered in blocks, and a reader
// waiting for a line would not see it.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// ":1.42" as the handles write it: "1_42".
std::string SenderElement(const char* sender) {
    std::string element = sender && *sender == ':' ? sender + 1 : (sender ? sender : "");
    for (char& c : element)
        if (c == '.')
            c = '_';
    return element;
}

std::string AppIdOf(const std::string& sender) {
    auto found = g_peer.appIds.find(sender);
    return found == g_peer.appIds.end() ? "" : found->second;
}

// The token becomes an element of an object path, where D-Bus allows only ASCII letters, digits
// and the underscore, and no empty element. The cast keeps a negative char from being undefined
// behaviour in isalnum.
bool ValidToken(const std::string& token) {
    if (token.empty())
        return false;
    for (char c : token)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// Reads an a{sv} of strings; keys of another type are skipped.
int ReadStringOptions(sd_bus_message* message, std::map<std::string, std::string>* out) {
    int r = sd_bus_message_enter_container(message, 'a', "{sv}");
    if (r < 0)
        return r;
    // Entering returns a positive number for an entry, 0 at the end of the array and a negative
    // errno on failure, so r is tested again after the loop.
    while ((r = sd_bus_message_enter_container(message, 'e', "sv")) > 0) {
        const char* key = nullptr;
        if ((r = sd_bus_message_read(message, "s", &key)) < 0)
            return r;
        const char* contents = nullptr;
        // For a variant, contents is the signature of the value inside, which tells whether it can
        // be read as a string.
        if ((r = sd_bus_message_peek_type(message, nullptr, &contents)) < 0)
            return r;
        if (contents && std::strcmp(contents, "s") == 0) {
            const char* value = nullptr;
            if ((r = sd_bus_message_read(message, "v", "s", &value)) < 0)
                return r;
            (*out)[key] = value;
        } else if ((r = sd_bus_message_skip(message, "v")) < 0) {
            // The whole variant must be stepped over, because leaving the entry fails while part
            // of it is unread.
            return r;
        }
        if ((r = sd_bus_message_exit_container(message)) < 0)
            return r;
    }
    if (r < 0)
        return r;
    return sd_bus_message_exit_container(message);
}

// Reads a(sa{sv}), leaving out's earlier elements in place. id points into the message, so it is
// copied into the Shortcut.
int ReadShortcuts(sd_bus_message* message, std::vector<Shortcut>* out) {
    int r = sd_bus_message_enter_container(message, 'a', "(sa{sv})");
    if (r < 0)
        return r;
    while ((r = sd_bus_message_enter_container(message, 'r', "sa{sv}")) > 0) {
        const char* id = nullptr;
        std::map<std::string, std::string> values;
        if ((r = sd_bus_message_read(message, "s", &id)) < 0 ||
            (r = ReadStringOptions(message, &values)) < 0 ||
            (r = sd_bus_message_exit_container(message)) < 0)
            return r;
        // operator[] gives an empty string for a key the caller left out, so a shortcut without a
        // description or trigger is still accepted.
        out->push_back({id, values["description"], values["preferred_trigger"]});
    }
    if (r < 0)
        return r;
    return sd_bus_message_exit_container(message);
}

// "CTRL+ALT+q" as a desktop shows it to people: "Ctrl+Alt+Q".
std::string ShownTrigger(const std::string& trigger) {
    std::string shown;
    size_t start = 0;
    // The <= lets an empty trigger pass through once as one empty part, which gives "". It also
    // keeps a trailing plus: "CTRL+" becomes "Ctrl+".
    while (start <= trigger.size()) {
        size_t plus = trigger.find('+', start);
        std::string part =
            trigger.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        // A single character is put in upper case wherever it stands. A longer part is changed
        // only when a plus follows it, so "SHIFT+KP_Home" becomes "Shift+KP_Home", with the key
        // name untouched.
        if (part.size() == 1)
            part[0] = char(std::toupper(static_cast<unsigned char>(part[0])));
        else if (plus != std::string::npos)
            for (size_t i = 1; i < part.size(); ++i)
                part[i] = char(std::tolower(static_cast<unsigned char>(part[i])));
        shown += (shown.empty() ? "" : "+") + part;
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    return shown;
}

// An assigned trigger is shown exactly as given and wins even when it is empty, which is how a
// shortcut without keys is played.
std::string TriggerOf(const Shortcut& shortcut) {
    auto assigned = g_peer.options.assigned.find(shortcut.id);
    if (assigned != g_peer.options.assigned.end())
        return assigned->second;
    return ShownTrigger(shortcut.preferredTrigger);
}

// The first error stays in r and stops the later appends. The 2 in the append is the number of
// dictionary entries that follow, so it must change with them.
int AppendShortcutResults(sd_bus_message* message, const std::vector<Shortcut>& shortcuts) {
    int r = sd_bus_message_open_container(message, 'a', "(sa{sv})");
    for (const Shortcut& shortcut : shortcuts) {
        if (r >= 0)
            r = sd_bus_message_append(message, "(sa{sv})", shortcut.id.c_str(), 2, "description",
                                      "s", shortcut.description.c_str(), "trigger_description", "s",
                                      TriggerOf(shortcut).c_str());
    }
    if (r >= 0)
        r = sd_bus_message_close_container(message);
    return r;
}

// The answer of a request: its Response signal on the request's path, to the caller
// alone, after the method's own reply.
int SendResponse(const std::string& requestPath, const std::string& destination, unsigned response,
                 const std::vector<Shortcut>* shortcuts, const std::string& sessionHandle = "") {
    // signal starts as null so that the unref at the end is valid even when creating the message
    // fails.
    sd_bus_message* signal = nullptr;
    int r = sd_bus_message_new_signal(g_peer.bus, &signal, requestPath.c_str(),
                                      "org.freedesktop.portal.Request", "Response");
    if (r >= 0)
        r = sd_bus_message_set_destination(signal, destination.c_str());
    if (r >= 0)
        r = sd_bus_message_append(signal, "u", response);
    if (r >= 0)
        r = sd_bus_message_open_container(signal, 'a', "{sv}");
    // The shortcut list has no fixed length, so its entry is built by hand: entry, key, variant,
    // array. The containers are closed in reverse order. A null list leaves the entry out, while
    // an empty one sends an empty array.
    if (r >= 0 && shortcuts) {
        r = sd_bus_message_open_container(signal, 'e', "sv");
        if (r >= 0)
            r = sd_bus_message_append(signal, "s", "shortcuts");
        if (r >= 0)
            r = sd_bus_message_open_container(signal, 'v', "a(sa{sv})");
        if (r >= 0)
            r = AppendShortcutResults(signal, *shortcuts);
        if (r >= 0)
            r = sd_bus_message_close_container(signal);
        if (r >= 0)
            r = sd_bus_message_close_container(signal);
    }
    // Only CreateSession passes a handle; for the other requests the default leaves this entry
    // out.
    if (r >= 0 && !sessionHandle.empty())
        r = sd_bus_message_append(signal, "{sv}", "session_handle", "s", sessionHandle.c_str());
    if (r >= 0)
        r = sd_bus_message_close_container(signal);
    if (r >= 0)
        r = sd_bus_send(g_peer.bus, signal, nullptr);
    sd_bus_message_unref(signal);
    return r;
}

// Sender ":1.42" with handle_token "t1" gives "/org/freedesktop/portal/desktop/request/1_42/t1". A
// caller that chose the token can work out the path beforehand and listen for the Response before
// it calls.
std::string RequestPath(const char* sender, const std::map<std::string, std::string>& options,
                        const char* fallbackToken) {
    auto token = options.find("handle_token");
    return std::string(kDesktopPath) + "/request/" + SenderElement(sender) + "/" +
           (token != options.end() ? token->second : fallbackToken);
}

// The handlers call this before they read their arguments, so even a call that is then refused
// counts as a first portal call and shuts Register out.
void NotePortalCall(const char* sender) {
    g_peer.calledBefore.insert(sender);
}

int CreateSession(sd_bus_message* call, void*, sd_bus_error* error) {
    const char* sender = sd_bus_message_get_sender(call);
    NotePortalCall(sender);
    std::map<std::string, std::string> options;
    int r = ReadStringOptions(call, &options);
    if (r < 0)
        return r;
    // operator[] turns a missing session_handle_token into "", which ValidToken refuses: this
    // token is required, while handle_token may be absent but not malformed.
    std::string token = options["session_handle_token"];
    if (!ValidToken(token) ||
        (options.count("handle_token") && !ValidToken(options["handle_token"])))
        return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "bad token");
    std::string session = std::string(kSessionPrefix) + "/" + SenderElement(sender) + "/" + token;
    // The path holds both sender and token, so two callers may use the same token, but one caller
    // cannot have two open sessions with it.
    if (g_peer.sessions.count(session))
        return sd_bus_error_set(error, "org.freedesktop.portal.Error.Failed", "session exists");
    // Stored before the reply, so the session exists by the time the caller learns its handle.
    g_peer.sessions[session] = Session{sender, {}, false};
    Say("CreateSession app=" + AppIdOf(sender) + " token=" + token);
    std::string request = RequestPath(sender, options, "create");
    if ((r = sd_bus_reply_method_return(call, "o", request.c_str())) < 0)
        return r;
    // Code 0 reports success; the session handle travels in this Response, not in the method's
    // reply.
    return SendResponse(request, sender, 0, nullptr, session);
}

// An unknown session and one owned by another caller get the same error. The pointer leads into
// the map and holds until that session is erased. Handlers return -ENOENT on null, and sd-bus then
// replies with the error set here.
Session* OwnedSession(sd_bus_message* call, const char* path, sd_bus_error* error) {
    auto found = g_peer.sessions.find(path);
    if (found == g_peer.sessions.end() || found->second.owner != sd_bus_message_get_sender(call)) {
        sd_bus_error_set(error, "org.freedesktop.portal.Error.NotFound", "no such session");
        return nullptr;
    }
    return &found->second;
}

int BindShortcuts(sd_bus_message* call, void*, sd_bus_error* error) {
    const char* sender = sd_bus_message_get_sender(call);
    NotePortalCall(sender);
    const char* sessionPath = nullptr;
    std::vector<Shortcut> shortcuts;
    const char* parent = nullptr;
    std::map<std::string, std::string> options;
    // The reads must follow the signature "oa(sa{sv})sa{sv}" in order. parent is read only to
    // reach the options behind it.
    int r = sd_bus_message_read(call, "o", &sessionPath);
    if (r >= 0)
        r = ReadShortcuts(call, &shortcuts);
    if (r >= 0)
        r = sd_bus_message_read(call, "s", &parent);
    if (r >= 0)
        r = ReadStringOptions(call, &options);
    if (r < 0)
        return r;
    Session* session = OwnedSession(call, sessionPath, error);
    if (!session)
        return -ENOENT;
    if (session->bindTried)
        return sd_bus_error_set(error, "org.freedesktop.portal.Error.Failed",
                                "the session's shortcuts were bound already");
    // Set before the answer is looked at, so refuse and end use up the session's one attempt too.
    session->bindTried = true;
    Say("BindShortcuts app=" + AppIdOf(sender) + " count=" + std::to_string(shortcuts.size()));
    for (const Shortcut& shortcut : shortcuts)
        Say("shortcut " + shortcut.id + " trigger=" + shortcut.preferredTrigger +
            " description=" + shortcut.description);
    // Dropped shortcuts are still printed above, but are missing from the Response, from
    // ListShortcuts and from activation. With --drop b, a request for a and b prints count=2 and
    // binds only a.
    std::vector<Shortcut> bound;
    for (const Shortcut& shortcut : shortcuts)
        if (!g_peer.options.dropped.count(shortcut.id))
            bound.push_back(shortcut);
    unsigned answer = g_peer.options.answer;
    // Without consent the session keeps no shortcuts, so a later activate command finds nothing to
    // signal in it.
    if (answer == 0)
        session->bound = bound;
    std::string request = RequestPath(sender, options, "bind");
    if ((r = sd_bus_reply_method_return(call, "o", request.c_str())) < 0)
        return r;
    return SendResponse(request, sender, answer, answer == 0 ? &bound : nullptr);
}

// Answers with what was bound, not what was asked for. Before a bind, or after a refused one, the
// list is empty and the response code is still 0.
int ListShortcuts(sd_bus_message* call, void*, sd_bus_error* error) {
    const char* sender = sd_bus_message_get_sender(call);
    NotePortalCall(sender);
    const char* sessionPath = nullptr;
    std::map<std::string, std::string> options;
    int r = sd_bus_message_read(call, "o", &sessionPath);
    if (r >= 0)
        r = ReadStringOptions(call, &options);
    if (r < 0)
        return r;
    Session* session = OwnedSession(call, sessionPath, error);
    if (!session)
        return -ENOENT;
    Say("ListShortcuts");
    std::string request = RequestPath(sender, options, "list");
    if ((r = sd_bus_reply_method_return(call, "o", request.c_str())) < 0)
        return r;
    return SendResponse(request, sender, 0, &session->bound);
}

// Takes the call without reading its arguments and replies with nothing; the printed line is its
// only trace besides the noted caller.
int ConfigureShortcuts(sd_bus_message* call, void*, sd_bus_error*) {
    NotePortalCall(sd_bus_message_get_sender(call));
    Say("ConfigureShortcuts");
    return sd_bus_reply_method_return(call, "");
}

int Register(sd_bus_message* call, void*, sd_bus_error* error) {
    const char* sender = sd_bus_message_get_sender(call);
    const char* appId = nullptr;
    int r = sd_bus_message_read(call, "s", &appId);
    if (r < 0)
        return r;
    // Register does not note itself as a portal call, so the two sets stand for two reasons: a
    // second Register, or any noted call before the first. CreateSession followed by Register is
    // refused.
    if (g_peer.appIds.count(sender) || g_peer.calledBefore.count(sender)) {
        Say(std::string("Register refused ") + appId);
        return sd_bus_error_set(error, "org.freedesktop.portal.Error.Failed",
                                "registering must come first, and once");
    }
    g_peer.appIds[sender] = appId;
    Say(std::string("Register ") + appId);
    return sd_bus_reply_method_return(call, "");
}

// sd-bus calls this when the property is read, so the value is the one main stored from the
// command line.
int Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
            sd_bus_error*) {
    return sd_bus_message_append(reply, "u", g_peer.options.version);
}

int RegistryVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                    sd_bus_error*) {
    return sd_bus_message_append(reply, "u", 1u);
}

// Has no ConfigureShortcuts, so sd-bus itself answers that call with an unknown-method error when
// version 1 is offered. sd-bus keeps a pointer to the table, which must therefore outlive the bus
// connection.
const sd_bus_vtable kShortcutsV1[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("CreateSession", "a{sv}", "o", CreateSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("BindShortcuts", "oa(sa{sv})sa{sv}", "o", BindShortcuts,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ListShortcuts", "oa{sv}", "o", ListShortcuts, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("version", "u", Version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_SIGNAL("Activated", "osta{sv}", 0),
    SD_BUS_SIGNAL("Deactivated", "osta{sv}", 0),
    SD_BUS_SIGNAL("ShortcutsChanged", "oa(sa{sv})", 0),
    SD_BUS_VTABLE_END,
};

// The version 1 table with ConfigureShortcuts added. A change to the shared methods or signals has
// to be made in both.
const sd_bus_vtable kShortcutsV2[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("CreateSession", "a{sv}", "o", CreateSession, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("BindShortcuts", "oa(sa{sv})sa{sv}", "o", BindShortcuts,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ListShortcuts", "oa{sv}", "o", ListShortcuts, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ConfigureShortcuts", "osa{sv}", "", ConfigureShortcuts,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("version", "u", Version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_SIGNAL("Activated", "osta{sv}", 0),
    SD_BUS_SIGNAL("Deactivated", "osta{sv}", 0),
    SD_BUS_SIGNAL("ShortcutsChanged", "oa(sa{sv})", 0),
    SD_BUS_VTABLE_END,
};

// The registry reports its own version, a fixed 1, whatever --version says about the shortcuts
// interface.
const sd_bus_vtable kRegistry[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Register", "sa{sv}", "", Register, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("version", "u", RegistryVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END,
};

// Only sends the signal; the caller removes the session, since erasing here would break the loop
// that walks the map.
void SendClosed(const std::string& path, const std::string& owner) {
    sd_bus_message* signal = nullptr;
    if (sd_bus_message_new_signal(g_peer.bus, &signal, path.c_str(),
                                  "org.freedesktop.portal.Session", "Closed") >= 0 &&
        sd_bus_message_set_destination(signal, owner.c_str()) >= 0 &&
        sd_bus_message_append(signal, "a{sv}", 0) >= 0)
        sd_bus_send(g_peer.bus, signal, nullptr);
    sd_bus_message_unref(signal);
}

// Session.Close on a session's own path.
int OnSessionMessage(sd_bus_message* message, void*, sd_bus_error* error) {
    // The fallback sees other messages below the prefix as well; returning 0 leaves them to
    // sd-bus's further handling.
    if (!sd_bus_message_is_method_call(message, "org.freedesktop.portal.Session", "Close"))
        return 0;
    const char* path = sd_bus_message_get_path(message);
    if (!OwnedSession(message, path, error))
        return -ENOENT;
    // path belongs to the message, not to the erased map entry, so it can still be printed
    // afterwards.
    g_peer.sessions.erase(path);
    Say(std::string("Close ") + path);
    return sd_bus_reply_method_return(message, "");
}

int OnNameOwnerChanged(sd_bus_message* message, void*, sd_bus_error*) {
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    // A non-empty new owner means that a name was taken or passed on; only a name left without an
    // owner is handled.
    if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0 || *after)
        return 0;
    for (auto session = g_peer.sessions.begin(); session != g_peer.sessions.end();) {
        if (session->second.owner == name) {
            // Printed before the erase, which destroys the key. The erase returns the next
            // element, so the loop must not advance in that branch.
            Say("vanished " + session->first);
            session = g_peer.sessions.erase(session);
        } else {
            ++session;
        }
    }
    // A program that connects again has a new unique name and starts without a record, so it may
    // register.
    g_peer.appIds.erase(name);
    g_peer.calledBefore.erase(name);
    return 0;
}

// Sends one signal to the owner of each session that bound the id and prints one line for each.
// Two such sessions give two lines; an id that no session bound gives none.
void EmitShortcutSignal(const char* member, const std::string& id) {
    for (const auto& [path, session] : g_peer.sessions) {
        bool bound = false;
        for (const Shortcut& shortcut : session.bound)
            bound = bound || shortcut.id == id;
        if (!bound)
            continue;
        sd_bus_message* signal = nullptr;
        // sd-bus reads a 64-bit variadic argument for "t", so the zero timestamp needs its cast; a
        // plain int would be the wrong size. The last 0 is the number of options.
        if (sd_bus_message_new_signal(g_peer.bus, &signal, kDesktopPath, kShortcutsInterface,
                                      member) >= 0 &&
            sd_bus_message_set_destination(signal, session.owner.c_str()) >= 0 &&
            sd_bus_message_append(signal, "osta{sv}", path.c_str(), id.c_str(), uint64_t(0), 0) >=
                0)
            sd_bus_send(g_peer.bus, signal, nullptr);
        sd_bus_message_unref(signal);
        Say(std::string(member) + " " + id);
    }
}

// The prefixes are matched at position 0 with their blank, and 9 and 11 are their lengths. The
// rest of the line is the id, unchanged. Empty lines are ignored.
void RunCommand(const std::string& line) {
    if (line.rfind("activate ", 0) == 0) {
        EmitShortcutSignal("Activated", line.substr(9));
    } else if (line.rfind("deactivate ", 0) == 0) {
        EmitShortcutSignal("Deactivated", line.substr(11));
    } else if (line == "close-sessions") {
        // The signals need the paths and owners, so the map is cleared only after the loop. Later
        // calls on those handles get the "no such session" error.
        for (const auto& [path, session] : g_peer.sessions)
            SendClosed(path, session.owner);
        g_peer.sessions.clear();
        Say("closed sessions");
    } else if (!line.empty()) {
        Say("unknown command " + line);
    }
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::string value = i + 1 < argc ? argv[i + 1] : "";
        // Tested before the value, because this is the one option without one; the argument after
        // it is then read as an option of its own.
        if (option == "--registry") {
            options.registry = true;
            continue;
        }
        // A missing value and an empty one both end the parse. "--assign ID=" still passes,
        // because the value as a whole is not empty.
        if (value.empty())
            return std::nullopt;
        ++i;
        if (option == "--version") {
            options.version = unsigned(std::atoi(value.c_str()));
        } else if (option == "--answer") {
            if (value != "consent" && value != "refuse" && value != "end")
                return std::nullopt;
            options.answer = value == "consent" ? 0 : value == "refuse" ? 1 : 2;
        } else if (option == "--assign") {
            // The first equals sign divides the two, so keys may contain another: "a=CTRL+="
            // assigns "CTRL+=" to a.
            size_t equals = value.find('=');
            if (equals == std::string::npos)
                return std::nullopt;
            options.assigned[value.substr(0, equals)] = value.substr(equals + 1);
        } else if (option == "--drop") {
            options.dropped.insert(value);
        } else {
            return std::nullopt;
        }
    }
    // This also catches text that is no number, since atoi makes it 0, and negative numbers, which
    // become very large as unsigned.
    if (options.version < 1 || options.version > 2)
        return std::nullopt;
    return options;
}

// One loop serves the bus and standard input. It returns true when the input ends, which is the
// ordinary way to stop the peer, and false when the bus or poll fails.
bool Serve() {
    std::string input;
    for (;;) {
        int r;
        // sd_bus_process handles at most one message a call. It must run until it returns 0,
        // because messages already read into sd-bus's queue no longer make the descriptor
        // readable, and poll would sleep over them.
        while ((r = sd_bus_process(g_peer.bus, nullptr)) > 0) {
        }
        if (r < 0)
            return false;
        // Built anew each round, since the events sd-bus waits for can change. revents starts at
        // 0, so after an interrupted poll the input is not taken for readable.
        pollfd fds[2] = {{sd_bus_get_fd(g_peer.bus), short(sd_bus_get_events(g_peer.bus)), 0},
                         {0, POLLIN, 0}};
        uint64_t timeout = 0;
        sd_bus_get_timeout(g_peer.bus, &timeout);
        // sd-bus gives a point in time, not a duration. Rather than work out the difference, the
        // loop wakes every 100 ms while a timeout is pending and waits without limit when there is
        // none.
        if (poll(fds, 2, timeout == UINT64_MAX ? -1 : 100) < 0 && errno != EINTR)
            return false;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[512];
            ssize_t got = read(0, buffer, sizeof buffer);
            if (got <= 0)
                return true;
            input.append(buffer, size_t(got));
            // A read may end in the middle of a line. After "activate a\nact" the first command
            // runs and "act" waits in input for the rest.
            for (size_t end; (end = input.find('\n')) != std::string::npos;) {
                RunCommand(input.substr(0, end));
                input.erase(0, end + 1);
            }
            // Pushes the commands' signals out now instead of leaving them queued until the bus is
            // next served.
            sd_bus_flush(g_peer.bus);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--version 1|2] [--registry] [--answer "
                     "consent|refuse|end] [--assign ID=KEYS]... [--drop ID]...\n",
                     argv[0]);
        return 2;
    }
    g_peer.options = *options;
    int r = sd_bus_open_user(&g_peer.bus);
    // The table is chosen once, so the methods offered and the version property agree for the
    // whole run.
    const sd_bus_vtable* shortcuts = g_peer.options.version >= 2 ? kShortcutsV2 : kShortcutsV1;
    // Each step runs only if those before it succeeded, so r holds the first error for the message
    // below.
    if (r >= 0)
        r = sd_bus_add_object_vtable(g_peer.bus, nullptr, kDesktopPath, kShortcutsInterface,
                                     shortcuts, nullptr);
    if (r >= 0 && g_peer.options.registry)
        r = sd_bus_add_object_vtable(g_peer.bus, nullptr, kDesktopPath, kRegistryInterface,
                                     kRegistry, nullptr);
    if (r >= 0)
        r = sd_bus_add_fallback(g_peer.bus, nullptr, kSessionPrefix, OnSessionMessage, nullptr);
    // Tells the peer when a client has left the bus, which is how sessions that were not closed
    // get removed.
    if (r >= 0)
        r = sd_bus_match_signal(g_peer.bus, nullptr, "org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                                OnNameOwnerChanged, nullptr);
    // The name comes last, so a client that sees it finds the objects in place. With flags 0 the
    // request fails if the name already has an owner.
    if (r >= 0)
        r = sd_bus_request_name(g_peer.bus, kPortalName, 0);
    if (r < 0) {
        std::fprintf(stderr, "tolvex-portal-peer: cannot serve %s: %s\n", kPortalName,
                     std::strerror(-r));
        return 1;
    }
    // Printed once the name is held, so a reader that waits for this line can start its client.
    Say("ready");
    bool served = Serve();
    // Sends what is still queued before closing, so a signal from the last command is not lost.
    sd_bus_flush_close_unref(g_peer.bus);
    return served ? 0 : 1;
}
